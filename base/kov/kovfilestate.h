#pragma once

#include <mutex>

// The one lock of the virtual file layer: paths, archives, the open-file
// table and every handle operation.
std::recursive_mutex& _kovFileMutex();
