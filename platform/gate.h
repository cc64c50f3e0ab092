#pragma once
// A binary gate that one thread enters and possibly another thread leaves
// (the event link's "held while any dispatch is in progress" lock), so it
// cannot be a mutex. Not recursive: a second enter waits until a leave.
namespace platform {

class Gate {
 public:
  Gate();
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void enter();     // waits until the gate is free, then holds it
  bool tryEnter();  // holds it if free, never waits
  void leave();     // frees it; any thread may call this

 private:
  alignas(16) unsigned char storage_[128];
};

}  // namespace platform
