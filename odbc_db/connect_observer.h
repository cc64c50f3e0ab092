#pragma once
// Told of each login the pool's connect makes, and asked whether to go on:
// the window counts the logins in its title and stops them when the operator
// closes it. Called on the thread that runs connect.
#include <cstdint>

class ConnectObserver {
 public:
  virtual ~ConnectObserver() = default;

  // After login `done` of `total` opened. Answering false stops connect: it
  // closes the connections it opened and answers 0.
  virtual bool loginOpened(int32_t done, int32_t total) = 0;
};
