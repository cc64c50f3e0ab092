#pragma once
// The bare loop the pool is measured against: one ODBC environment, then per
// connection a handle, the login timeout and SQLDriverConnectW, as little as
// a client can do. (Apart from the benchmark's main file: the ODBC headers
// and the automation layer's OLE types do not mix.)
#include <vector>

#include "platform/text.h"

class RawConnections {
 public:
  RawConnections();
  ~RawConnections();  // disconnects and frees every handle
  RawConnections(const RawConnections&) = delete;
  RawConnections& operator=(const RawConnections&) = delete;

  // Opens n connections; false at the first failure.
  bool open(const Text& connectionString, int n);
  void closeAll();

 private:
  void* env_ = nullptr;
  std::vector<void*> dbcs_;
};
