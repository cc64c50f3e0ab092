#pragma once
// A scratch folder that stands for disk T:, holding the web.config that names
// the server, as the active node has it; removed with the object.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "workflow/file_access.h"

namespace testsupport {

class DriveT {
 public:
  explicit DriveT(const std::string& serverAddress) {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-drive-t-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/halvo.quenby.go");
    std::ofstream(folder_ + "/halvo.quenby.go/web.config", std::ios::binary)
        << "<configuration><appSettings>\r\n  <add key=\"DbServerIp\" value=\"" << serverAddress
        << "\" />\r\n</appSettings></configuration>\r\n";
  }
  ~DriveT() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  DriveT(const DriveT&) = delete;
  DriveT& operator=(const DriveT&) = delete;
  bool made() const { return !folder_.empty(); }
  DriveFolders drives() const { return {{u'T', folder_}}; }

 private:
  std::string folder_;
};

}  // namespace testsupport
