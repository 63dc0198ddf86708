#pragma once

// A SQLite VFS over the system's default one that moves every access of a
// main database file (also an attached one, such as a compaction target)
// behind the catalogue's header page. Journal, WAL and temporary files are
// not moved. Memory mapping is refused, so every access goes through here.
namespace dao::detail {

// The VFS's registered name; registers it on first use.
const char* ShiftedVfsName();

} // namespace dao::detail
