#include "db/keyed_table.h"

#include "db/database.h"

namespace db {

namespace {

Database& Db(KeyedTable& t) {
  return *t.data.db;
}

// A data reference taken from the index must name a record of the data file.
void CheckDataRef(KeyedTable& t, int32_t ref) {
  if (ref < 1 || ref >= t.data.recordCount) FailDb(Db(t), t.index.file, kReadFailed, ref);
}

bool ReadFound(KeyedTable& t, int32_t ref, void* destination) {
  CheckDataRef(t, ref);
  Db(t).lastDataRef = ref;
  ReadRecord(t.data, ref, destination);
  Db(t).dbOk = true;
  return true;
}

}  // namespace

void CreateTable(KeyedTable& t, std::string_view dataName, int recordLength,
                 std::string_view indexName, int keyLength) {
  CreateRecordFile(t.data, dataName, recordLength);
  CreateIndex(t.index, indexName, keyLength);
}

void OpenTable(KeyedTable& t, std::string_view dataName, int recordLength,
               std::string_view indexName, int keyLength, Access access) {
  Database& db = Db(t);
  OpenRecordFile(t.data, dataName, recordLength, access);
  if (!db.dbOk) return;
  OpenIndex(t.index, indexName, keyLength, access);
  if (!db.dbOk) {
    const int16_t code = db.dbStatus;
    AbandonRecordFile(t.data);
    db.dbStatus = code;
    return;
  }
  // Cards without a root page: the index header is out of date.
  if (t.index.root == 0 && UsedRecordCount(t.data) > 0) FailDb(db, t.index.file, kReadFailed, 0);
}

void CloseTable(KeyedTable& t) {
  CloseIndex(t.index);
  CloseRecordFile(t.data);
}

bool InsertRecord(KeyedTable& t, const void* record, std::string& key) {
  Database& db = Db(t);
  // Disk space for the index pages first: a full disk stops here or at the
  // record's own write, before the data file holds a record without a key.
  if (!ReserveForInsert(t.index, key)) {
    // The key is there: the position becomes that key.
    std::string probe = key;
    int32_t ref = 0;
    LookupKey(t.index, ref, probe);
    db.dbOk = false;
    return false;
  }
  db.lastDataRef = AddRecord(t.data, record);
  return InsertReservedEntry(t.index, db.lastDataRef, key);
}

bool UpdateRecord(KeyedTable& t, const void* record, std::string key) {
  Database& db = Db(t);
  int32_t ref = 0;
  if (!LookupKey(t.index, ref, key)) return false;
  CheckDataRef(t, ref);
  db.lastDataRef = ref;
  WriteRecord(t.data, ref, record);
  db.dbOk = true;
  return true;
}

bool AddOrUpdateRecord(KeyedTable& t, const void* record, std::string key) {
  if (InsertRecord(t, record, key)) return true;
  return UpdateRecord(t, record, key);
}

bool DeleteRecord(KeyedTable& t, std::string key) {
  Database& db = Db(t);
  // The data record is freed once the key is found, before the index
  // changes: the same order as a lookup followed by the removal, in one
  // descent.
  int32_t ref = 0;
  return RemoveEntry(t.index, ref, key, [&](int32_t found) {
    CheckDataRef(t, found);
    db.lastDataRef = found;
    FreeRecord(t.data, found);
  });
}

bool FindRecord(KeyedTable& t, void* destination, std::string& key, bool exact) {
  Database& db = Db(t);
  int32_t ref = 0;
  if (exact) {
    if (!LookupKey(t.index, ref, key)) return false;
  } else {
    const std::string text = key;
    if (!SeekAtLeast(t.index, ref, key)) return false;
    if (text.empty() || key.find(text) == std::string::npos) {
      db.dbOk = false;
      return false;
    }
  }
  return ReadFound(t, ref, destination);
}

bool NextRecord(KeyedTable& t, void* destination, std::string& key) {
  int32_t ref = 0;
  if (!NextEntry(t.index, ref, key)) return false;
  ReadFound(t, ref, destination);
  // A walk in key order reads the data file in no order: the next record
  // is fetched while the caller works on this one.
  const int32_t next = FollowingDataRef(t.index);
  if (next >= 1 && next < t.data.recordCount)
    t.data.file.Prefetch(uint64_t(next) * t.data.recordLength, t.data.recordLength);
  return true;
}

bool PreviousRecord(KeyedTable& t, void* destination, std::string& key) {
  int32_t ref = 0;
  if (!PreviousEntry(t.index, ref, key)) return false;
  return ReadFound(t, ref, destination);
}

void RewindTable(KeyedTable& t) {
  RewindIndex(t.index);
}

}  // namespace db
