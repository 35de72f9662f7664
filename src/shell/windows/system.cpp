// The system's part on Windows.
#include "shell/system.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

void open_missing_standard_streams() {
    // A Windows program's standard streams are handles, not the numbers 0 to
    // 2 that the next opened file would take: nothing to guard.
}

void let_writes_to_closed_pipes_fail() {
    // Windows has no SIGPIPE: such a write fails with an error already.
}

struct OpenFile {
    FILE *file;
};

OpenFile *open_for_reading(const char *path) {
    FILE *file = std::fopen(path, "rb");
    return file != nullptr ? new OpenFile{file} : nullptr;
}

int64_t regular_file_size(OpenFile *file) {
    struct _stat64 status;
    if (_fstat64(_fileno(file->file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return status.st_size;
}

size_t read_bytes(OpenFile *file, unsigned char *bytes, size_t count) {
    return std::fread(bytes, 1, count, file->file);
}

void close_file(OpenFile *file) {
    std::fclose(file->file);
    delete file;
}

void set_environment_variable(const char *name, const char *value) {
    _putenv_s(name, value);
}

void remove_environment_variable(const char *name) {
    // An empty value removes the variable on Windows.
    _putenv_s(name, "");
}
