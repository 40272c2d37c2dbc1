// The run notes reader over any bytes: every note it keeps is one line of
// text without control characters, belongs to a run with a name, and is the
// note that run is found with.
#include "survey/run_notes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto notes = survey::RunNotes::from_bytes(std::string(reinterpret_cast<char const*>(data), size));
    for (auto const& note : notes.notes()) {
        if (note.run.empty() || note.note.empty() || note.note.front() == ' ' || note.note.back() == ' ')
            std::abort();
        for (char c : note.note)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
        if (note.run.find('\t') != std::string::npos || note.run.find('\n') != std::string::npos)
            std::abort();
        if (notes.note_of(note.run) != note.note)
            std::abort();
    }
    return 0;
}
