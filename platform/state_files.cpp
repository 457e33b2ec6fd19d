/*
 * Finds and makes the user's state folder, checks who owns its files and folders, and reads and
 * appends to the program's own files there. StateFolder picks the folder path, and MakeFolders
 * creates each missing level, refusing to nest inside another user's folder. OwnFileReader reads
 * only a regular file the user owns that others cannot write; AppendFile writes a journal-style
 * file that it holds under an exclusive flock while its descriptor is open. AppendFile::create, or
 * openExisting, must succeed before append or syncData, which otherwise fail with EBADF. Every
 * change made on disk is reported through NoteDiskStep.
 */
#include "state_files.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

#include "disk_steps.h"

namespace kestrix::platform {

namespace {

// An empty folder stays empty, so a caller that appends a name gets a relative path; "/a" becomes
// "/a/" and "/a/" is kept as it is.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Gives `from` the name `to` unless something is there already: without
// renameat2's no-replace, a second link and dropping the first name; without
// links either, a plain rename once `to` is seen free (the names are the
// program's own, in its own folder).
bool PutInPlace(const std::string& from, const std::string& to, int& error) {
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return false;
    }
    // link fails with EEXIST when `to` exists, so this path never replaces anything either; the
    // old name is dropped only once the new one is there.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        error = errno;
        return false;
    }
    // lstat rather than stat, so that a dangling symbolic link at `to` also counts as taken.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        error = EEXIST;
        return false;
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Whether `path` exists and belongs to someone other than `user`.
bool OthersOwn(const char* path, uid_t user) {
    struct stat st;
    return stat(path, &st) == 0 && st.st_uid != user;
}

// sysconf gives -1 when it has no bound, hence the 16384-byte fallback. An empty result means the
// lookup failed, found no entry, or found a home that is not absolute.
std::string HomeFromPasswordDatabase(uid_t user) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/') {
        return std::string();
    }
    return found->pw_dir;
}

}  // namespace

// For example, with HOME=/home/ann owned by the user and XDG_STATE_HOME unset, the result is
// "/home/ann/.local/state/Kestrix/". Every non-empty result ends with '/', and an empty one means
// no home is known.
std::string StateFolder() {
    const uid_t user = geteuid();
    const char* home = std::getenv("HOME");
    const bool homeKnown = home && home[0] == '/';
    if (homeKnown && OthersOwn(home, user)) {
        // Both variables came with another user's environment.
        const std::string own = HomeFromPasswordDatabase(user);
        return own.empty() ? std::string() : WithSlash(own) + ".local/state/Kestrix/";
    }
    // XDG_STATE_HOME counts only when it is an absolute path.
    const char* state = std::getenv("XDG_STATE_HOME");
    // OthersOwn is false for a path that does not exist yet, so a state folder still to be made is
    // accepted.
    if (state && state[0] == '/' && !OthersOwn(state, user)) return WithSlash(state) + "Kestrix/";
    if (homeKnown) return WithSlash(home) + ".local/state/Kestrix/";
    return std::string();
}

// Walks the prefixes of `folder` that end before each '/' after the first character. For "/h/a/s/"
// it looks at "/h", then "/h/a", then "/h/a/s", and stops once the next slash is the last
// character. Only missing levels are checked for an owner; root-owned parents are allowed.
bool MakeFolders(const std::string& folder, int& error) {
    error = 0;
    if (folder.empty()) {
        error = ENOENT;
        return false;
    }
    const uid_t user = geteuid();
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat st;
        if (!part.empty() && lstat(part.c_str(), &st) != 0) {
            // Never a folder of ours inside another user's.
            const size_t up = part.rfind('/');
            const std::string parent = up == 0 ? std::string("/") : part.substr(0, up);
            struct stat above;
            if (stat(parent.c_str(), &above) == 0 && above.st_uid != user && above.st_uid != 0) {
                error = EPERM;
                return false;
            }
            // EEXIST is tolerated: another process may have made the same level between the lstat
            // and here.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = errno;
                return false;
            }
        }
        if (slash == std::string::npos || slash + 1 >= folder.size()) break;
    }
    struct stat st;
    // stat follows links, so a symbolic link to a folder passes, and a final part that is anything
    // else gives ENOTDIR.
    if (stat(folder.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

namespace {

// The owner is checked before the mode, so a foreign file is NotOwn whatever its bits. Mode 0644
// gives Private and 0664 gives WritableByOthers.
Privacy PrivacyOf(const struct stat& st) {
    if (st.st_uid != geteuid()) return Privacy::NotOwn;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return Privacy::WritableByOthers;
    return Privacy::Private;
}

}  // namespace

Privacy FolderPrivacy(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Privacy::Missing;
    return PrivacyOf(st);
}

Privacy FilePrivacy(const std::string& path) {
    struct stat st;
    // lstat, unlike FolderPrivacy's stat, so a symbolic link is not regular and reads as NotOwn.
    if (lstat(path.c_str(), &st) != 0) return Privacy::Missing;
    if (!S_ISREG(st.st_mode)) return Privacy::NotOwn;
    return PrivacyOf(st);
}

OwnFileReader::~OwnFileReader() { close(); }

bool OwnFileReader::open(const std::string& path) {
    close();
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which reads as NotOwn. O_NONBLOCK keeps a
    // FIFO from blocking the open, and fstat then rejects it. Any other failure, EACCES included,
    // reads as Missing.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        privacy_ = errno == ELOOP ? Privacy::NotOwn : Privacy::Missing;
        return false;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        error_ = errno;
        close();
        return false;
    }
    // Looked at through the open file, so that nothing can be swapped in between.
    privacy_ = S_ISREG(st.st_mode) ? PrivacyOf(st) : Privacy::NotOwn;
    if (privacy_ != Privacy::Private) {
        error_ = EPERM;
        close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    error_ = 0;
    return true;
}

// Repeats short reads and EINTR, so fewer bytes than `size` come back only at end of file. For a
// 10-byte file, readAt(8, buf, 4) returns 2; -1 means error_ is set.
long long OwnFileReader::readAt(std::uint64_t offset, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

void OwnFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

AppendFile::~AppendFile() { close(); }

// On failure the descriptor is closed here, which is why callers test fd_ again before closing it
// themselves.
bool AppendFile::lock() {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    return false;
}

// A plain rename, so an entry already at `path` is replaced; path_ follows the file so later steps
// are reported under its new name.
bool AppendFile::renameTo(const std::string& path) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (::rename(path_.c_str(), path.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    path_ = path;
    NoteDiskStep(DiskStep::RenameOwnFile, path);
    return true;
}

// The file only ever appears at `path` already locked and holding `firstBytes`. For "/s/j" the
// private name is "/s/.j.new". Any failure after it is opened closes and unlinks it, leaving the
// cause in error_.
bool AppendFile::create(const std::string& path, std::string_view firstBytes) {
    close();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string privateName = folder + "." + name + ".new";
    fd_ = open(privateName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    // An unlocked private file has no process writing it, so it is removed and the exclusive
    // create tried once more.
    if (fd_ < 0 && errno == EEXIST && !IsLocked(privateName)) {
        // Left by a process cut off before it held the file: it holds a header at most.
        unlink(privateName.c_str());
        fd_ = open(privateName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    }
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    path_ = privateName;
    NoteDiskStep();
    if (!lock() || !append(firstBytes.data(), firstBytes.size()) || !PutInPlace(privateName, path, error_)) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        unlink(privateName.c_str());
        return false;
    }
    path_ = path;
    NoteDiskStep(DiskStep::RenameOwnFile, path);
    return true;
}

bool AppendFile::openExisting(const std::string& path) {
    close();
    // No O_CREAT, so a missing file fails with ENOENT; lock() then fails with EWOULDBLOCK while
    // another process holds the file.
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    path_ = path;
    return lock();
}

// With O_APPEND each write lands at the current end. The loop resumes after partial writes, and
// one disk step is noted per call, once all bytes are written.
bool AppendFile::append(const char* data, std::size_t size) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    NoteDiskStep(DiskStep::WriteFile, path_);
    return true;
}

bool AppendFile::syncData() { return syncData(error_); }

bool AppendFile::syncData(int& error) const {
    // fdatasync flushes the data and the size needed to read it back, not every metadata change.
    if (fd_ < 0 || fdatasync(fd_) != 0) {
        error = fd_ < 0 ? EBADF : errno;
        return false;
    }
    NoteDiskStep(DiskStep::SyncFile, path_);
    return true;
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Syncing the folder itself makes names created or renamed in it survive a crash, which syncing
// the file does not.
bool SyncFolder(const std::string& folder, int& error) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = fsync(fd) == 0;
    error = synced ? 0 : errno;
    ::close(fd);
    if (synced) NoteDiskStep(DiskStep::SyncFolder, folder);
    return synced;
}

// The size only reserves space: reading goes on to end of file, so a file that grows meanwhile is
// read whole. Unlike OwnFileReader, this follows symbolic links.
bool ReadWholeFile(const std::string& path, std::string& content, int& error) {
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    error = 0;
    return true;
}

// Some file systems report DT_UNKNOWN, so those entries are asked about without following links,
// and links are left out. An unreadable folder gives the same empty list as an empty one.
std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_REG) {
            names.emplace_back(entry->d_name);
        } else if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

bool RemoveFile(const std::string& path, int& error) {
    if (unlink(path.c_str()) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    NoteDiskStep();
    return true;
}

bool RenameFile(const std::string& from, const std::string& to, int& error) {
    if (rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    NoteDiskStep(DiskStep::RenameOwnFile, to);
    return true;
}

// Takes the lock briefly and lets it go by closing; a file that cannot be opened, or any error
// other than EWOULDBLOCK, counts as unlocked.
bool IsLocked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

}  // namespace kestrix::platform
