// The card database against three peers on the same work, in one run:
// N cards of 512 bytes under random keys of 10..37 characters — insert all,
// look each up, walk all in key order, delete half.
//
//   db_bench [N] [DIRECTORY]
//
// Peers: SQLite (a table with the key as primary key, one transaction,
// synchronous off), Berkeley DB (B-tree, no environment) and LMDB (no sync).
// Time is wall-clock per phase; bytes are this process's counters from
// /proc/self/io: rchar/wchar (through read/write calls; LMDB reads through
// its memory map and shows none) and read_bytes/write_bytes (what reached
// the block layer, 0 while the files stay in the page cache).
#include <db.h>
#include <lmdb.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/keyed_table.h"

namespace {

constexpr std::size_t kRecord = 512;

struct Io {
  uint64_t rchar = 0, wchar = 0, readBytes = 0, writeBytes = 0;
};

Io ReadIo() {
  Io io;
  std::ifstream in("/proc/self/io");
  std::string name;
  uint64_t value;
  while (in >> name >> value) {
    if (name == "rchar:") io.rchar = value;
    if (name == "wchar:") io.wchar = value;
    if (name == "read_bytes:") io.readBytes = value;
    if (name == "write_bytes:") io.writeBytes = value;
  }
  return io;
}

struct Phase {
  double seconds = 0;
  Io io;
};

const char* const kPhases[] = {"insert", "lookup", "walk", "delete half", "close"};
constexpr int kPhaseCount = 5;

struct Engine {
  std::string name;
  std::function<void()> open;
  std::function<void(const std::string&, const std::vector<uint8_t>&)> insert;
  std::function<bool(const std::string&, std::vector<uint8_t>&)> lookup;
  std::function<std::size_t()> walk;  // count, checks ascending order
  std::function<bool(const std::string&)> remove;
  std::function<void()> close;
  std::vector<std::string> files;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

struct Result {
  std::string name;
  Phase phases[kPhaseCount];
  uint64_t fileBytes = 0;
};

Result RunEngine(Engine& e, const std::vector<std::string>& keys,
                 const std::vector<std::size_t>& insertOrder,
                 const std::vector<std::size_t>& lookupOrder,
                 const std::vector<std::size_t>& deleteOrder) {
  Result r;
  r.name = e.name;
  auto record = [](const std::string& k) {
    std::vector<uint8_t> v(kRecord);
    for (std::size_t i = 0; i < kRecord; ++i) v[i] = uint8_t(k[i % k.size()] + i);
    return v;
  };
  e.open();
  auto phase = [&](int p, const std::function<void()>& work) {
    const Io before = ReadIo();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    const Io after = ReadIo();
    r.phases[p].seconds = std::chrono::duration<double>(end - start).count();
    r.phases[p].io = {after.rchar - before.rchar, after.wchar - before.wchar,
                      after.readBytes - before.readBytes, after.writeBytes - before.writeBytes};
  };
  phase(0, [&] {
    for (std::size_t i : insertOrder) e.insert(keys[i], record(keys[i]));
  });
  phase(1, [&] {
    std::vector<uint8_t> v(kRecord);
    for (std::size_t i : lookupOrder) {
      Check(e.lookup(keys[i], v), e.name + ": key missing");
      Check(v == record(keys[i]), e.name + ": wrong record");
    }
  });
  phase(2, [&] { Check(e.walk() == keys.size(), e.name + ": walk count"); });
  phase(3, [&] {
    for (std::size_t i : deleteOrder) Check(e.remove(keys[i]), e.name + ": delete");
  });
  phase(4, [&] { e.close(); });
  for (const auto& f : e.files)
    if (std::filesystem::exists(f)) r.fileBytes += std::filesystem::file_size(f);
  return r;
}

// --- The card database ------------------------------------------------------

Engine Ours(const std::string& dir) {
  auto budget = std::make_shared<platform::MemoryBudget>();
  auto database = std::make_shared<db::Database>(*budget);
  auto table = std::make_shared<db::KeyedTable>(*database);
  Engine e;
  e.name = "RA-ZODO db";
  e.files = {dir + "/CARDS.DAT", dir + "/CARDS.ZPA"};
  e.open = [=] {
    db::StartDatabase(*database);
    db::CreateTable(*table, dir + "/CARDS.DAT", kRecord, dir + "/CARDS.ZPA", 37);
  };
  e.insert = [=](const std::string& k, const std::vector<uint8_t>& v) {
    std::string key = k;
    Check(db::InsertRecord(*table, v.data(), key), "ours: insert");
  };
  e.lookup = [=](const std::string& k, std::vector<uint8_t>& v) {
    std::string key = k;
    return db::FindRecord(*table, v.data(), key, true);
  };
  e.walk = [=] {
    db::RewindTable(*table);
    std::vector<uint8_t> v(kRecord);
    std::string key, last;
    std::size_t n = 0;
    while (db::NextRecord(*table, v.data(), key)) {
      Check(n == 0 || last < key, "ours: order");
      last = key;
      ++n;
    }
    return n;
  };
  e.remove = [=](const std::string& k) { return db::DeleteRecord(*table, k); };
  e.close = [=] { db::CloseTable(*table); };
  return e;
}

// --- SQLite -----------------------------------------------------------------

Engine Sqlite(const std::string& dir) {
  struct State {
    sqlite3* db = nullptr;
    sqlite3_stmt *ins = nullptr, *get = nullptr, *walk = nullptr, *del = nullptr;
  };
  auto s = std::make_shared<State>();
  Engine e;
  e.name = "SQLite";
  e.files = {dir + "/cards.sqlite", dir + "/cards.sqlite-journal"};
  auto exec = [s](const char* sql) {
    Check(sqlite3_exec(s->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
  };
  e.open = [=] {
    Check(sqlite3_open((dir + "/cards.sqlite").c_str(), &s->db) == SQLITE_OK, "sqlite open");
    exec("PRAGMA synchronous=OFF");
    exec("CREATE TABLE cards(k TEXT PRIMARY KEY, v BLOB)");
    exec("BEGIN");
    sqlite3_prepare_v2(s->db, "INSERT INTO cards VALUES(?,?)", -1, &s->ins, nullptr);
    sqlite3_prepare_v2(s->db, "SELECT v FROM cards WHERE k=?", -1, &s->get, nullptr);
    sqlite3_prepare_v2(s->db, "SELECT k FROM cards ORDER BY k", -1, &s->walk, nullptr);
    sqlite3_prepare_v2(s->db, "DELETE FROM cards WHERE k=?", -1, &s->del, nullptr);
  };
  e.insert = [=](const std::string& k, const std::vector<uint8_t>& v) {
    sqlite3_bind_text(s->ins, 1, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s->ins, 2, v.data(), int(v.size()), SQLITE_STATIC);
    Check(sqlite3_step(s->ins) == SQLITE_DONE, "sqlite insert");
    sqlite3_reset(s->ins);
  };
  e.lookup = [=](const std::string& k, std::vector<uint8_t>& v) {
    sqlite3_bind_text(s->get, 1, k.data(), int(k.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(s->get) == SQLITE_ROW;
    if (ok) {
      const void* p = sqlite3_column_blob(s->get, 0);
      std::memcpy(v.data(), p,
                  std::min<std::size_t>(v.size(), std::size_t(sqlite3_column_bytes(s->get, 0))));
    }
    sqlite3_reset(s->get);
    return ok;
  };
  e.walk = [=] {
    std::size_t n = 0;
    std::string last;
    while (sqlite3_step(s->walk) == SQLITE_ROW) {
      std::string k(reinterpret_cast<const char*>(sqlite3_column_text(s->walk, 0)));
      Check(n == 0 || last < k, "sqlite order");
      last = k;
      ++n;
    }
    sqlite3_reset(s->walk);
    return n;
  };
  e.remove = [=](const std::string& k) {
    sqlite3_bind_text(s->del, 1, k.data(), int(k.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(s->del) == SQLITE_DONE && sqlite3_changes(s->db) == 1;
    sqlite3_reset(s->del);
    return ok;
  };
  e.close = [=] {
    for (auto* st : {s->ins, s->get, s->walk, s->del}) sqlite3_finalize(st);
    exec("COMMIT");
    sqlite3_close(s->db);
  };
  return e;
}

// --- Berkeley DB --------------------------------------------------------------

Engine Berkeley(const std::string& dir) {
  auto handle = std::make_shared<DB*>(nullptr);
  Engine e;
  e.name = "Berkeley DB";
  e.files = {dir + "/cards.bdb"};
  auto dbt = [](const void* p, std::size_t n) {
    DBT d;
    std::memset(&d, 0, sizeof d);
    d.data = const_cast<void*>(p);
    d.size = u_int32_t(n);
    return d;
  };
  e.open = [=] {
    Check(db_create(handle.get(), nullptr, 0) == 0, "bdb create");
    Check((*handle)->open(*handle, nullptr, (dir + "/cards.bdb").c_str(), nullptr, DB_BTREE,
                          DB_CREATE, 0644) == 0,
          "bdb open");
  };
  e.insert = [=](const std::string& k, const std::vector<uint8_t>& v) {
    DBT key = dbt(k.data(), k.size()), val = dbt(v.data(), v.size());
    Check((*handle)->put(*handle, nullptr, &key, &val, DB_NOOVERWRITE) == 0, "bdb put");
  };
  e.lookup = [=](const std::string& k, std::vector<uint8_t>& v) {
    DBT key = dbt(k.data(), k.size()), val = dbt(v.data(), v.size());
    val.ulen = u_int32_t(v.size());
    val.flags = DB_DBT_USERMEM;
    return (*handle)->get(*handle, nullptr, &key, &val, 0) == 0;
  };
  e.walk = [=] {
    DBC* c = nullptr;
    (*handle)->cursor(*handle, nullptr, &c, 0);
    DBT key = dbt(nullptr, 0), val = dbt(nullptr, 0);
    std::size_t n = 0;
    std::string last;
    while (c->get(c, &key, &val, DB_NEXT) == 0) {
      std::string k(static_cast<const char*>(key.data), key.size);
      Check(n == 0 || last < k, "bdb order");
      last = k;
      ++n;
    }
    c->close(c);
    return n;
  };
  e.remove = [=](const std::string& k) {
    DBT key = dbt(k.data(), k.size());
    return (*handle)->del(*handle, nullptr, &key, 0) == 0;
  };
  e.close = [=] { (*handle)->close(*handle, 0); };
  return e;
}

// --- LMDB ---------------------------------------------------------------------

Engine Lightning(const std::string& dir) {
  struct State {
    MDB_env* env = nullptr;
    MDB_dbi dbi = 0;
    MDB_txn* txn = nullptr;
  };
  auto s = std::make_shared<State>();
  Engine e;
  e.name = "LMDB";
  e.files = {dir + "/data.mdb", dir + "/lock.mdb"};
  auto begin = [s](unsigned flags) {
    if (s->txn) mdb_txn_commit(s->txn);
    Check(mdb_txn_begin(s->env, nullptr, flags, &s->txn) == 0, "lmdb txn");
  };
  e.open = [=] {
    mdb_env_create(&s->env);
    mdb_env_set_mapsize(s->env, std::size_t(4) << 30);
    Check(mdb_env_open(s->env, dir.c_str(), MDB_NOSYNC, 0644) == 0, "lmdb open");
    begin(0);
    mdb_dbi_open(s->txn, nullptr, 0, &s->dbi);
  };
  e.insert = [=](const std::string& k, const std::vector<uint8_t>& v) {
    MDB_val key{k.size(), const_cast<char*>(k.data())},
        val{v.size(), const_cast<uint8_t*>(v.data())};
    Check(mdb_put(s->txn, s->dbi, &key, &val, MDB_NOOVERWRITE) == 0, "lmdb put");
  };
  e.lookup = [=](const std::string& k, std::vector<uint8_t>& v) {
    MDB_val key{k.size(), const_cast<char*>(k.data())}, val;
    if (mdb_get(s->txn, s->dbi, &key, &val) != 0) return false;
    std::memcpy(v.data(), val.mv_data, std::min(v.size(), val.mv_size));
    return true;
  };
  e.walk = [=] {
    MDB_cursor* c;
    mdb_cursor_open(s->txn, s->dbi, &c);
    MDB_val key, val;
    std::size_t n = 0;
    std::string last;
    while (mdb_cursor_get(c, &key, &val, MDB_NEXT) == 0) {
      std::string k(static_cast<const char*>(key.mv_data), key.mv_size);
      Check(n == 0 || last < k, "lmdb order");
      last = k;
      ++n;
    }
    mdb_cursor_close(c);
    return n;
  };
  e.remove = [=](const std::string& k) {
    MDB_val key{k.size(), const_cast<char*>(k.data())};
    return mdb_del(s->txn, s->dbi, &key, nullptr) == 0;
  };
  e.close = [=] {
    mdb_txn_commit(s->txn);
    s->txn = nullptr;
    mdb_env_sync(s->env, 1);
    mdb_env_close(s->env);
  };
  return e;
}

std::string Bytes(uint64_t b) {
  char buf[32];
  if (b >= 10ull << 20)
    std::snprintf(buf, sizeof buf, "%.0fM", double(b) / (1 << 20));
  else if (b >= 10ull << 10)
    std::snprintf(buf, sizeof buf, "%.0fK", double(b) / 1024);
  else
    std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(b));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::size_t(std::atol(argv[1])) : 100000;
  const std::string root = argc > 2 ? argv[2] : "db-bench-files";
  std::filesystem::remove_all(root);

  std::mt19937_64 rng(1989);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::set<std::string> unique;
  while (unique.size() < n) {
    std::string k(10 + rng() % 28, ' ');
    for (char& c : k) c = alphabet[rng() % alphabet.size()];
    unique.insert(k);
  }
  std::vector<std::string> keys(unique.begin(), unique.end());
  std::vector<std::size_t> insertOrder(n), lookupOrder(n);
  for (std::size_t i = 0; i < n; ++i) insertOrder[i] = lookupOrder[i] = i;
  std::shuffle(insertOrder.begin(), insertOrder.end(), rng);
  std::shuffle(lookupOrder.begin(), lookupOrder.end(), rng);
  std::vector<std::size_t> deleteOrder(lookupOrder.begin(), lookupOrder.begin() + long(n / 2));
  std::shuffle(deleteOrder.begin(), deleteOrder.end(), rng);

  std::vector<Result> results;
  std::vector<std::pair<std::string, std::function<Engine(const std::string&)>>> engines = {
      {"ours", Ours}, {"sqlite", Sqlite}, {"bdb", Berkeley}, {"lmdb", Lightning}};
  for (auto& [dirName, make] : engines) {
    const std::string dir = root + "/" + dirName;
    std::filesystem::create_directories(dir);
    Engine e = make(dir);
    results.push_back(RunEngine(e, keys, insertOrder, lookupOrder, deleteOrder));
  }

  std::printf("%zu cards of %zu bytes, keys of 10..37 characters\n\n", n, kRecord);
  std::printf("%-12s %-12s %9s %8s %9s %9s %9s %9s\n", "engine", "phase", "seconds", "x ours",
              "rchar", "wchar", "read_b", "write_b");
  for (const auto& r : results) {
    double total = 0, ourTotal = 0;
    for (int p = 0; p < kPhaseCount; ++p) {
      const Phase& ph = r.phases[p];
      const double ours = results[0].phases[p].seconds;
      total += ph.seconds;
      ourTotal += ours;
      std::printf("%-12s %-12s %9.3f %8.2f %9s %9s %9s %9s\n", r.name.c_str(), kPhases[p],
                  ph.seconds, ours > 0 ? ph.seconds / ours : 0.0, Bytes(ph.io.rchar).c_str(),
                  Bytes(ph.io.wchar).c_str(), Bytes(ph.io.readBytes).c_str(),
                  Bytes(ph.io.writeBytes).c_str());
    }
    std::printf("%-12s %-12s %9.3f %8.2f   files at the end: %s\n\n", r.name.c_str(), "total",
                total, total / ourTotal, Bytes(r.fileBytes).c_str());
  }
  std::filesystem::remove_all(root);
  return 0;
}
