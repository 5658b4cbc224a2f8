#pragma once

#include <sys/types.h>

// A power cut, for tests only: the write layer's seam keeps a model of what is on the disk (the
// content of every file the program touches as of its last sync, the names in every folder as of
// that folder's last sync), and at the chosen step puts every file back to that state and kills
// the program. Nothing of it runs unless MELODRION_WRITE_FAULT asks for a cut:
//
//   MELODRION_WRITE_FAULT=cut:N        before the N-th step, every write since its file's last
//                                      sync is dropped, every rename, link, removal and creation
//                                      in a folder not synced since is undone
//   MELODRION_WRITE_FAULT=cut:N:torn   the same, but each file keeps its new bytes up to the first
//                                      512-byte boundary after its first changed byte (a write
//                                      torn where the disk's block ends)
//   N past the last step               the cut comes as the program ends, after all it told
//   MELODRION_POWER_CUT_KEEP=FOLDER    where the model keeps extra names of the files it must be
//                                      able to bring back (on the same file system as them)
namespace melodrion::steps::power_cut {

void start(bool torn);
// Called before a step that changes a file's bytes through `fd`, or the names `a` and `b`.
void beforeBytes(int fd);
void beforeNames(const char* a, const char* b = nullptr);
// After a sync that succeeded.
void synced(int fd);
void created(const char* path);
// Puts the disk back as the model says and kills the program.
[[noreturn]] void cut();

} // namespace melodrion::steps::power_cut
