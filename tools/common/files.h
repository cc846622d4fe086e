// Files of the content tools: read whole, written so that a crash or a failed run never leaves half a file.
#pragma once

#include <string>

namespace toolcommon {

// The whole file, bytes as they are; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out);

// Where a file is written before it replaces `path`: beside it, so the rename stays on one file system.
std::string tempPathFor(const std::string& path);

// Makes the finished temporary file `tmp` the file `path`: flushed to disk, then renamed over it, so a reader
// or a crash sees the old file or the new one. On failure `tmp` is removed and errno says why.
bool commitFile(const std::string& tmp, const std::string& path);

// `data` written to tempPathFor(path) and committed. On failure nothing is left beside `path`, the old file
// is untouched and errno says why.
bool writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace toolcommon
