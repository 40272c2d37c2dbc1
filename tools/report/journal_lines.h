#pragma once
// `show --format jsonl`: the records of a span of previous runs as JSON lines,
// one object per record with the fields and message ids the recorder sends to
// the journal (survey/journal_record.h), for any log shipper.

#include "base/result.h"
#include "survey/journal_record.h"
#include "tools/report/report_reading.h"

#include <iosfwd>

namespace tools {

// Writes the span's records; true when one of them is a change (a turn-off
// time is none).
[[nodiscard]] korvane::Result<bool> write_span_jsonl(ReportSources const&, SpanChoice const&, std::ostream&);

// One entry as a JSON object on one line, its fields in order.
void write_entry_json(survey::JournalEntry const&, std::ostream&);

} // namespace tools
