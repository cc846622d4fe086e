/*
 * Reads whole files, and replaces files in steps: write and sync a temporary beside the target,
 * rename it over the target, then sync the folder. writeFileAtomically runs all of it; a caller
 * that made the temporary itself starts at commitFile. Cleanup after a failure saves errno first,
 * so the caller sees the cause.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace toolcommon {

namespace {

bool syncPath(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // close may overwrite errno, so fsync's value is kept across it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Cuts at the last slash: "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes `tmp` without losing the errno of what failed.
void discard(const std::string& tmp) {
    const int saved = errno;
    std::remove(tmp.c_str());
    errno = saved;
}

}  // namespace

bool readFile(const std::string& path, std::string& out) {
    // a folder opens as a stream that reads nothing: not an empty file
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

std::string tempPathFor(const std::string& path) { return path + ".tmp"; }

bool commitFile(const std::string& tmp, const std::string& path) {
    if (!syncPath(tmp.c_str(), O_RDONLY) || std::rename(tmp.c_str(), path.c_str()) != 0) {
        discard(tmp);
        return false;
    }
    // the new name itself reaches the disk with its folder; a folder that cannot be synced loses nothing written
    const int saved = errno;
    syncPath(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    errno = saved;
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& data) {
    const std::string tmp = tempPathFor(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* at = data.data();
    size_t left = data.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so give the caller one.
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        // write may take only part: with 10 bytes left and 4 taken, the next round sends 6.
        at += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    const int saved = errno;
    // close can report a late write error; its errno stays only if nothing failed earlier.
    if (::close(fd) != 0 && ok) ok = false;
    else errno = saved;
    if (!ok) {
        discard(tmp);
        return false;
    }
    return commitFile(tmp, path);
}

}  // namespace toolcommon
