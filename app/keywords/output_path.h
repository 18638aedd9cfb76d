#pragma once

#include <string>

namespace app {

// What a name given for an output stands for once its symbolic links are followed.
struct OutputPath {
  enum class Kind {
    absent,      // nothing there yet: a new file goes there
    regular,     // a file, replaced whole
    stream,      // a named pipe or a character device: written straight, nothing to replace
    descriptor,  // one of this process's open descriptors (/dev/fd/N, /dev/stdout)
    folder,
    other,  // a socket, a block device: never written
    failed  // the name cannot be followed (a missing folder, a loop of links): see `error`
  };
  Kind kind = Kind::failed;
  // The last link's target, in its real folder: where a file is made or replaced and where a
  // pipe or device is opened.
  std::string path{};
  int descriptor = -1;  // Kind::descriptor
  unsigned mode = 0;    // the node's type and permissions, when there is one
  int error = 0;        // Kind::failed: the errno
};

// Follows `name`'s links, a link's relative target taken from the link's own folder.
OutputPath ResolveOutputPath(const std::string& name);

// A name's folder and last part, as written ("out.csv" is in ".", "/x" in "/").
std::string FolderOfName(const std::string& name);
std::string LastPartOfName(const std::string& name);

// What a node of this mode is called in a message ("a socket", "a folder").
const char* NodeKindName(unsigned mode);

}  // namespace app
