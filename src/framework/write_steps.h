#pragma once

#include <cstddef>
#include <sys/types.h>

namespace melodrion::steps {

// Every system call of the write layer that changes the disk (a write, a sync, a rename, a link,
// an unlink, a cut, a write of a commit record) goes through these, each one step. They behave as
// the calls they are named after (-1 and errno on a failure). A test can stop the program at any
// one step as a kill would, or make that one step fail, and so try every instant of a command:
//
//   MELODRION_WRITE_FAULT=kill:N   the program is killed (SIGKILL) just before its N-th step
//   MELODRION_WRITE_FAULT=fail:N   the N-th step fails with EIO and is not done
//   MELODRION_WRITE_STEPS=FILE     every step is listed in FILE as it is taken ("N what path")
//   MELODRION_WRITE_FAULT=cut:N    a power cut before the N-th step (write_steps_power_cut.h)
//   MELODRION_WRITE_NO_EXCHANGE=1  every exchange of two names fails with EINVAL, as on a file
//                                  system that has none (the step is still taken)
//
// The environment is read at the first step, and again at rearm() (for tests that change it).
void rearm();
// The steps taken since the start (or the last rearm), counted only while a fault or a list is asked for.
long taken();

ssize_t write(int fd, const void* bytes, std::size_t count, const char* path);
ssize_t pwrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path);
int fsync(int fd, const char* path);
// fdatasync: the bytes and the length, not the times ("sync" in the list, as fsync).
int datasync(int fd, const char* path);
int rename(const char* from, const char* to);
int link(const char* from, const char* to);
int unlink(const char* path);
// An open that creates the file (flags hold O_CREAT); the descriptor, or -1 and errno.
int create(const char* path, int flags, mode_t mode);
int mkdir(const char* path, mode_t mode);
int rmdir(const char* path);
// Swaps two names in one step (renameat2 with RENAME_EXCHANGE): both stay, each at the other's name.
int exchange(const char* a, const char* b);
int ftruncate(int fd, off_t length, const char* path);
// A write of a commit record, told apart from the data in the list of steps.
ssize_t recordWrite(int fd, const void* bytes, std::size_t count, off_t at, const char* path);
// A commit record put under its own name once it is complete ("record-rename" in the list).
int recordRename(const char* from, const char* to);
// A file the layer has just made (not a step): the power-cut model below needs to know it was new.
void created(const char* path);

} // namespace melodrion::steps
