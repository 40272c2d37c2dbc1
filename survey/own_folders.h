#pragma once
// The machine's own host folders, which no drive's walk may enter: the
// prefix (the drives' host folders and machine.ini live there), the host
// folder of every drive (a drive met inside another would be walked twice)
// and the install folder (the system's own files). Mapping "/" or a home
// folder as a drive would otherwise reach all of them.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace survey {

class OwnFolders {
public:
    // Of the process's machine; `install_folder` a Windows path.
    static OwnFolders of_machine(std::string_view install_folder);

    // Whether the subfolder `name` of a walked folder, at Windows path
    // `subfolder`, is one of them. Only a name that one of them bears is
    // looked up on the host, so the test costs nothing for other folders.
    // Safe to call from several threads at once.
    bool holds(std::string_view subfolder, std::string_view name) const;

private:
    struct Own {
        std::string name; // its last component on the host
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::vector<Own> m_own;
};

} // namespace survey
