// What differs between the systems the game is built for (posix/system.cpp,
// windows/system.cpp: the build picks one): files, standard streams, pipes, the environment.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the null device on each of the standard streams that is closed.
void open_missing_standard_streams();

// Makes a write to a pipe or socket whose reader is gone fail with an error
// instead of ending the process by SIGPIPE.
void let_writes_to_closed_pipes_fail();

// A file opened for reading, as the system holds it.
struct OpenFile;

// Opens the file at `path` for reading without waiting on it (a FIFO or a
// terminal under that name must not block); null, errno saying why, if not.
OpenFile *open_for_reading(const char *path);

// The size in bytes of the opened `file` if it is a regular file, else -1.
int64_t regular_file_size(OpenFile *file);

// Reads up to `count` bytes of `file` into `bytes`; how many it read.
size_t read_bytes(OpenFile *file, unsigned char *bytes, size_t count);

// Closes `file`.
void close_file(OpenFile *file);

// Sets the environment variable `name` to `value`, replacing any it had.
void set_environment_variable(const char *name, const char *value);

// Removes the environment variable `name`, so that it is not set at all.
void remove_environment_variable(const char *name);
