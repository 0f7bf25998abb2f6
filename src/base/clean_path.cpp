#include "clean_path.h"

#include <vector>

#include "text.h"

namespace scancommit {

PathRules posixPathRules() {
  return PathRules{'/', false};
}

PathRules windowsPathRules() {
  return PathRules{'\\', true};
}

std::string cleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> elements;
  // ".." elements at the start of a relative path that nothing can remove.
  std::size_t fixedParents = 0;

  std::size_t position = 0;
  while (position < path.size()) {
    std::size_t end = path.find('/', position);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view element = path.substr(position, end - position);
    position = end + 1;

    if (element.empty() || element == ".") {
      continue;
    }
    if (element == "..") {
      if (elements.size() > fixedParents) {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
        ++fixedParents;
      }
      continue;
    }
    elements.push_back(element);
  }

  if (elements.empty()) {
    return rooted ? "/" : ".";
  }
  std::string cleaned;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (rooted || i > 0) {
      cleaned += '/';
    }
    cleaned += elements[i];
  }
  return cleaned;
}

namespace {

// Where the element that starts at `from` ends: at the next '/' or at the end of the path.
std::size_t elementEnd(std::string_view path, std::size_t from) {
  const std::size_t end = path.find('/', from);
  return end == std::string_view::npos ? path.size() : end;
}

bool isUncDevice(std::string_view element) {
  return element.size() == 3 && (element[0] == 'U' || element[0] == 'u') &&
         (element[1] == 'N' || element[1] == 'n') && (element[2] == 'C' || element[2] == 'c');
}

// Whether `volume` is a device path whose device is a drive ("//?/C:", "//./C:"). Such a device
// is the volume itself, not a folder: the system cannot make it a working directory, while its
// root ("//?/C:/") is the drive's root.
bool isDriveDevice(std::string_view volume) {
  return volume.size() == 6 && volume.starts_with("//") && (volume[2] == '?' || volume[2] == '.') &&
         volume[3] == '/' && isAsciiLetter(volume[4]) && volume[5] == ':';
}

}  // namespace

std::size_t windowsVolumeLength(std::string_view path) {
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
    return 2;
  }
  if (!path.starts_with("//")) {
    return 0;
  }
  // "//?" and "//." followed by a separator or nothing begin a device path; "//..x" or "//.x"
  // name a server, as they do for the system.
  const bool devicePath = path.size() >= 3 && (path[2] == '?' || path[2] == '.') &&
                          (path.size() == 3 || path[3] == '/');
  if (devicePath) {
    if (path.size() <= 4) {
      return path.size();
    }
    std::size_t end = elementEnd(path, 4);
    if (isUncDevice(path.substr(4, end - 4))) {
      // The server and the share belong to the volume, as they do in "//server/share".
      for (int element = 0; element < 2 && end < path.size(); ++element) {
        end = elementEnd(path, end + 1);
      }
    }
    return end;
  }
  // The server and the share, as far as the path names them.
  std::size_t end = elementEnd(path, 2);
  if (end < path.size()) {
    end = elementEnd(path, end + 1);
  }
  return end;
}

std::string cleanVolumePath(std::string_view path) {
  const std::size_t volumeLength = windowsVolumeLength(path);
  if (volumeLength == 0) {
    // ".." or "." can bring an element that reads as a drive to the front ("x/../a:." cleans to
    // "a:."), which would turn a relative path into one on another drive: "./" keeps it relative.
    std::string cleaned = cleanPath(path);
    return windowsVolumeLength(cleaned) == 0 ? cleaned : "./" + cleaned;
  }
  std::string cleaned(path.substr(0, volumeLength));
  const std::string_view rest = path.substr(volumeLength);
  if (rest.empty()) {
    // A drive's device alone stands for the drive's root, as "C:/" does.
    return isDriveDevice(cleaned) ? cleaned + '/' : cleaned;
  }
  // After a share or a device the rest is rooted by construction; after a drive it may be
  // relative, and a relative rest that cleans to nothing leaves the drive alone ("C:").
  const std::string cleanedRest = cleanPath(rest);
  if (cleanedRest != ".") {
    cleaned += cleanedRest;
  }
  return cleaned;
}

std::string cleanPath(std::string_view path, const PathRules& rules) {
  return rules.volumes ? cleanVolumePath(path) : cleanPath(path);
}

}  // namespace scancommit
