#include "shell/settings/settings.h"

Settings::~Settings() {
  // Volatile writes, so the wipe is not dropped as a dead store.
  volatile char16_t* unit = databasePassword.data();
  for (std::size_t i = 0; i < databasePassword.size(); ++i) unit[i] = 0;
}
