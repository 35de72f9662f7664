// What differs between the systems the game is built for: how a file is
// opened and read, what a process may find of its standard streams, and how
// the environment is changed. Each system has one file that implements this
// (posix/system.cpp, windows/system.cpp), and the build picks it.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the null device on each of the standard streams that is closed.
void open_missing_standard_streams();

// The whole of the file at `path` if it is a regular file of at most
// `most_bytes` bytes, read once from one opening, its `count` bytes to be
// freed with std::free; null, and why on standard error, if not.
unsigned char *read_font_file(const char *path, int64_t most_bytes, size_t &count);

// Sets the environment variable `name` to `value`, replacing any it had.
void set_environment_variable(const char *name, const char *value);

// Removes the environment variable `name`, so that it is not set at all.
void remove_environment_variable(const char *name);
