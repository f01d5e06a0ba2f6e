#include "stream/folder_watch.h"

// No watch on Windows: the label writer checks every file itself.
FolderWatch::FolderWatch() = default;

int FolderWatch::watch(const std::string&) { return -1; }

void FolderWatch::unwatch(int) {}

void FolderWatch::take(const Events&) {}
