#pragma once
// Keyed table: one data file and one key index used as a unit. Records are
// stored, found, stepped through in key order, rewritten and deleted by
// their key; the key is passed beside the record (the table does not know
// where in the record it lives). Records are L bytes (the data file's
// record length); keys are cut to the index's key length.
//
// The position for NextRecord/PreviousRecord is the index position: set by
// FindRecord, NextRecord, PreviousRecord and UpdateRecord; cleared by
// InsertRecord, DeleteRecord, an inserting AddOrUpdateRecord, RewindTable
// and stepping past either end.
//
// Results come as `dbOk` (also returned). `lastDataRef` of the Database is
// the data record number found or stored by the last operation. A data
// reference in the index outside the data file ends the program (100).
#include <cstdint>
#include <string>
#include <string_view>

#include "db/key_index.h"
#include "db/record_file.h"

namespace db {

struct KeyedTable {
  explicit KeyedTable(Database& db) : data(db), index(db) {}
  KeyedTable(const KeyedTable&) = delete;
  KeyedTable& operator=(const KeyedTable&) = delete;

  RecordFile data;
  KeyIndex index;
};

void CreateTable(KeyedTable& t, std::string_view dataName, int recordLength,
                 std::string_view indexName, int keyLength);
// dbOk false (no report) when either file cannot be opened; the data file is
// closed again when only the index failed.
void OpenTable(KeyedTable& t, std::string_view dataName, int recordLength,
               std::string_view indexName, int keyLength, Access access = Access::kReadWrite);
void CloseTable(KeyedTable& t);

bool InsertRecord(KeyedTable& t, const void* record, std::string& key);
bool UpdateRecord(KeyedTable& t, const void* record, std::string key);
bool AddOrUpdateRecord(KeyedTable& t, const void* record, std::string key);
bool DeleteRecord(KeyedTable& t, std::string key);
// Exact: the key itself. Not exact: the first key >= the text, taken only
// when it contains the text (so an empty text never succeeds); `key` may
// then hold a key that was found and refused. `destination` is unchanged
// on failure.
bool FindRecord(KeyedTable& t, void* destination, std::string& key, bool exact);
bool NextRecord(KeyedTable& t, void* destination, std::string& key);
bool PreviousRecord(KeyedTable& t, void* destination, std::string& key);
void RewindTable(KeyedTable& t);

}  // namespace db
