#pragma once

namespace dao {
class Database;
}

// The indexes the look-ups by name and the reading of a title's tracks rely
// on for their speed. The template has them; a catalogue made before them
// gets them when it is opened for writing. They change no result.
namespace catalog {

// The statements that make them (each "IF NOT EXISTS").
const char* const* IndexStatements();

// Adds those the catalogue lacks; nothing for a catalogue open read-only.
void EnsureIndexes(dao::Database& db);

} // namespace catalog
