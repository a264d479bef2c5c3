// Temporary files and folders that carry their owner's lock, and the
// removal of those a process left when it was killed.
//
// A writer holds an flock on its temporary file (<name>.kivo-tmp.<n> or
// <name>.kivo-tmp.<n>.<m>) for as long as the file is open, and an instance
// holds one on the file ".kivo-tmp.lock" inside its temporary folder
// (tmp<number> or tmp<number>_<n>) for as long as the folder is its own.
// The lock goes with the process: once it is free, the owner is gone and
// what it left may go. The marks in the names are these programs' own, so
// that a file or folder anyone else made (an operator's "results.tmp.1",
// another program's "name.tmp.<pid>" or its folder with a ".lock") is never
// taken for one of theirs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace util {

// The name of the lock file inside an owned temporary folder.
inline constexpr const char* kFolderLockName = ".kivo-tmp.lock";
// What a temporary file's name carries between the name it stands for and
// its numbers.
inline constexpr const char* kTemporaryMark = ".kivo-tmp.";

// A temporary file's name beside p, unique in this process:
// <p>.kivo-tmp.<pid>.<count>.
std::filesystem::path temporaryFileFor(const std::filesystem::path& p);

// Creates p (it must not exist) for writing with the mode (narrowed by the
// umask) and locks it on the returned descriptor, which has close-on-exec
// set. A temporary file of that name whose lock is free (its owner is gone:
// a process that had this pid before) is removed first. -1 with errno set
// when it cannot be made or locked.
int createLockedFile(const std::filesystem::path& p, mode_t mode);

// Makes the lock file inside the folder dir, which the caller has just
// made, and returns the descriptor that holds its lock (close-on-exec); -1
// when the lock cannot be taken or dir is no longer there.
int lockFolder(const std::filesystem::path& dir);

// Removes the files and links of a folder the caller holds the lock of
// (links are not followed), then its lock file and the folder itself when
// nothing else is left in it; true when the folder is gone. A folder that
// keeps something keeps its lock file, so that it is still known for one.
bool removeLockedFolder(const std::filesystem::path& dir);

// True when name has the form of a writer's temporary file or of an owned
// temporary folder.
bool isTemporaryFileName(const std::string& name);
bool isTemporaryFolderName(const std::string& name);

// Removes from dir (not below it) the temporary files whose lock is free and
// the temporary folders whose lock file's lock is free, with the files in
// them. Files and folders of a live owner, and anything of another name or
// kind, stay. Returns how many files and folders went.
int removeLeftovers(const std::filesystem::path& dir);

}  // namespace util
