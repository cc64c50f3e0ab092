// Building the one-line JSON objects of the event log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

std::string jsonQuote(std::string_view s);  // with the quotes; control characters escaped

class JsonObject {
 public:
  JsonObject& str(std::string_view key, std::string_view value);
  JsonObject& num(std::string_view key, std::int64_t value);
  JsonObject& boolean(std::string_view key, bool value);
  // value must already be JSON text.
  JsonObject& raw(std::string_view key, std::string_view json);
  std::string text() const { return body_ + "}"; }

 private:
  void key(std::string_view k);
  std::string body_ = "{";
};

}  // namespace standin
