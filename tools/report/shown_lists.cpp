/*
 * Serves a report's lists from memory, passing each entry to the caller's sink in the order it is
 * held.
 */
#include "tools/report/shown_lists.h"

#include "viewer/reports/config_change_lines.h"

#include <string>

namespace tools {

ListCounts HeldLists::counts() const
{
    return viewer::counts_of(m_lists);
}

void HeldLists::each_entry(viewer::ListedIn list, TextSink const& take) const
{
    std::vector<std::string> const* texts = nullptr;
    switch (list) {
    case viewer::ListedIn::NewFolders:
        texts = &m_lists.new_folders;
        break;
    case viewer::ListedIn::DeletedFolders:
        texts = &m_lists.deleted_folders;
        break;
    case viewer::ListedIn::NewFiles:
        texts = &m_lists.new_files;
        break;
    case viewer::ListedIn::DeletedFiles:
        texts = &m_lists.deleted_files;
        break;
    case viewer::ListedIn::InternetFiles:
        texts = &m_lists.internet_files;
        break;
    // Changed files carry details and a count that a text sink cannot take; each_changed_file
    // gives them. Returning here also keeps the null `texts` from being used.
    case viewer::ListedIn::ChangedFiles:
        return;
    }
    for (auto const& text : *texts)
        take(text);
}

void HeldLists::each_changed_file(ChangedFileSink const& take) const
{
    for (std::size_t i = 0; i < m_lists.changed_files.size(); ++i) {
        auto const& file = m_lists.changed_files[i];
        // Without a net effect `m_changes` is empty and each file counts 1. With {3} and two
        // files, the counts are 3 and 1.
        take(file.path, file.details, i < m_changes.size() ? m_changes[i] : 1);
    }
}

void HeldLists::each_config_line(std::size_t file, TextSink const& take) const
{
    // `file` is not checked, so it must be a valid index into the configuration changes.
    for (auto const& line : viewer::config_change_lines(m_lists.config_changes[file]))
        take(line);
}

} // namespace tools
