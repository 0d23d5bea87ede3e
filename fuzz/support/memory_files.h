// memory_files.h - file services kept in this process's memory, for the package fuzz target.
//
// memory_files.cpp defines every file function of platform/platform.h; a program that links
// it gets those in place of the POSIX ones (posix_files.cpp is then never taken from the
// library archive). Files behave as on a POSIX file system as far as the library can tell:
// names, descriptors, links, renames that replace, truncation, and stamps that change with
// every write. Nothing reaches the kernel, so a run costs no system call; every path is a
// plain key (no directories).

#pragma once

#include <string>

namespace tsx::fuzz::memory_files {

// Removes every name but `kept` (the files stay while a descriptor holds them).
void RemoveAllBut(const std::string& kept);

}  // namespace tsx::fuzz::memory_files
