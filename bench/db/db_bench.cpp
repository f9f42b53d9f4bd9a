// The card database against three peers on the same work: N cards of 512
// bytes under keys of 10..37 characters — insert all, look each up, walk all
// in key order reading every record, delete half, close — once with the keys
// in random order and once in ascending order.
//
//   db_bench [N] [DIRECTORY] [ROUNDS] [ENGINE...] [random|ascending] [commit]
//
// ENGINE: ours, sqlite, bdb, lmdb (all unless given; ours always runs, as the
// ratios are taken to it). Both key orders run unless one is named.
//
// Fairness: the engines take turns within every round (the order rotates from
// round to round) and each phase reports the median over the rounds. The
// durability is the same for all: none — no engine syncs to the disk (SQLite
// synchronous off, Berkeley DB closed with DB_NOSYNC, LMDB with MDB_NOSYNC
// and no sync at close, the card database never syncs).
// No engine commits per operation: SQLite and LMDB run every phase in one
// write transaction, committed at close; Berkeley DB (no environment, no
// transactions) keeps changed pages in its cache until close. The card
// database has no transactions: it writes every card record and every freed
// record to the file at once (one system call each, which is what lets a
// rebuild after a kill restore every card) and keeps changed index pages in
// its cache until they make room or the index closes. So the peers put off
// more writing than the card database: theirs shows in "close", and the
// column "all" (every phase, close included) compares the whole work.
//
// With "commit", each of the two writing phases (insert, delete half) ends
// with its changes in the files, timed inside the phase, as an application
// would finish one action before the next: SQLite commits its transaction and
// begins the next, LMDB the same, and the card database closes and opens its
// files again (its index pages and both header records written; its page
// cache starts empty for the following phase). Berkeley DB, run without
// transactions, has nothing to commit: its sync would also flush the file to
// the disk, so it keeps its pages cached as before.
// Every walk copies each record out of the engine. The card database uses the
// memory budget the program would (RA_ZODO_MEMORY, 2M unless set).
#include <db.h>
#include <lmdb.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/keyed_table.h"

namespace {

constexpr std::size_t kRecord = 512;

const char* const kPhases[] = {"insert", "lookup", "walk", "delete half", "close", "all"};
constexpr int kPhaseCount = 6;
constexpr int kAll = kPhaseCount - 1;

using Record = std::vector<uint8_t>;

struct Engine {
  std::string name;
  std::function<void()> open;
  std::function<void(const std::string&, const Record&)> insert;
  std::function<bool(const std::string&, Record&)> lookup;
  // Calls `visit` with every key and record in key order.
  std::function<void(const std::function<void(std::string_view, const uint8_t*, std::size_t)>&)>
      walk;
  std::function<bool(const std::string&)> remove;
  // Puts the changes made so far into the files (see "commit" above).
  std::function<void()> commit;
  std::function<void()> close;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// The record of a key: cheap to make and to check, so that the phases time
// the engines rather than the benchmark.
void FillRecord(const std::string& k, Record& v) {
  for (std::size_t i = 0; i < kRecord; ++i) v[i] = uint8_t(k[0] + k.size() + i);
  std::memcpy(v.data(), k.data(), k.size());
}
bool RecordMatches(const std::string& k, const uint8_t* v) {
  return std::memcmp(v, k.data(), k.size()) == 0 && v[kRecord - 1] == uint8_t(k[0] + k.size() - 1);
}

struct Work {
  std::vector<std::string> keys;  // ascending
  std::vector<std::size_t> insertOrder, lookupOrder, deleteOrder;
};

using Seconds = std::array<double, kPhaseCount>;

Seconds RunEngine(Engine& e, const Work& w, bool commit) {
  Seconds r{};
  auto phase = [&](int p, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    r[p] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  e.open();
  phase(0, [&] {
    Record v(kRecord);
    for (std::size_t i : w.insertOrder) {
      FillRecord(w.keys[i], v);
      e.insert(w.keys[i], v);
    }
    if (commit) e.commit();
  });
  phase(1, [&] {
    Record v(kRecord);
    for (std::size_t i : w.lookupOrder) {
      Check(e.lookup(w.keys[i], v), e.name + ": key missing");
      Check(RecordMatches(w.keys[i], v.data()), e.name + ": wrong record");
    }
  });
  phase(2, [&] {
    std::size_t n = 0;
    Record v(kRecord);
    e.walk([&](std::string_view key, const uint8_t* data, std::size_t size) {
      Check(n < w.keys.size() && key == w.keys[n], e.name + ": walk order");
      Check(size == kRecord, e.name + ": walk record size");
      std::memcpy(v.data(), data, kRecord);
      Check(RecordMatches(w.keys[n], v.data()), e.name + ": walk record");
      ++n;
    });
    Check(n == w.keys.size(), e.name + ": walk count");
  });
  phase(3, [&] {
    for (std::size_t i : w.deleteOrder) Check(e.remove(w.keys[i]), e.name + ": delete");
    if (commit) e.commit();
  });
  phase(4, [&] { e.close(); });
  for (int p = 0; p < kAll; ++p) r[kAll] += r[p];
  return r;
}

// --- The card database ------------------------------------------------------

Engine Ours(const std::string& dir) {
  struct State {
    explicit State(std::size_t limit) : budget(limit) {}
    platform::MemoryBudget budget;
    db::Database database{budget};
    db::KeyedTable table{database};
  };
  const char* limit = std::getenv(platform::MemoryBudget::kEnvironmentVariable);
  auto s = std::make_shared<State>(platform::MemoryBudget::ParseLimit(limit ? limit : ""));
  auto database = std::shared_ptr<db::Database>(s, &s->database);
  auto table = std::shared_ptr<db::KeyedTable>(s, &s->table);
  Engine e;
  e.name = "RA-ZODO";
  e.open = [=] {
    db::StartDatabase(*database);
    db::CreateTable(*table, dir + "/CARDS.DAT", kRecord, dir + "/CARDS.ZPA", 37);
  };
  e.commit = [=] {
    db::CloseTable(*table);
    db::OpenTable(*table, dir + "/CARDS.DAT", kRecord, dir + "/CARDS.ZPA", 37);
    Check(database->dbOk, "ours: open again");
  };
  e.insert = [=](const std::string& k, const Record& v) {
    std::string key = k;
    Check(db::InsertRecord(*table, v.data(), key), "ours: insert");
  };
  e.lookup = [=](const std::string& k, Record& v) {
    std::string key = k;
    return db::FindRecord(*table, v.data(), key, true);
  };
  e.walk = [=](const auto& visit) {
    db::RewindTable(*table);
    Record v(kRecord);
    std::string key;
    while (db::NextRecord(*table, v.data(), key)) visit(key, v.data(), v.size());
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
    sqlite3_prepare_v2(s->db, "SELECT k, v FROM cards ORDER BY k", -1, &s->walk, nullptr);
    sqlite3_prepare_v2(s->db, "DELETE FROM cards WHERE k=?", -1, &s->del, nullptr);
  };
  e.insert = [=](const std::string& k, const Record& v) {
    sqlite3_bind_text(s->ins, 1, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s->ins, 2, v.data(), int(v.size()), SQLITE_STATIC);
    Check(sqlite3_step(s->ins) == SQLITE_DONE, "sqlite insert");
    sqlite3_reset(s->ins);
  };
  e.lookup = [=](const std::string& k, Record& v) {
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
  e.walk = [=](const auto& visit) {
    while (sqlite3_step(s->walk) == SQLITE_ROW) {
      std::string_view k(reinterpret_cast<const char*>(sqlite3_column_text(s->walk, 0)),
                         std::size_t(sqlite3_column_bytes(s->walk, 0)));
      visit(k, static_cast<const uint8_t*>(sqlite3_column_blob(s->walk, 1)),
            std::size_t(sqlite3_column_bytes(s->walk, 1)));
    }
    sqlite3_reset(s->walk);
  };
  e.remove = [=](const std::string& k) {
    sqlite3_bind_text(s->del, 1, k.data(), int(k.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(s->del) == SQLITE_DONE && sqlite3_changes(s->db) == 1;
    sqlite3_reset(s->del);
    return ok;
  };
  e.commit = [=] {
    exec("COMMIT");
    exec("BEGIN");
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
  e.insert = [=](const std::string& k, const Record& v) {
    DBT key = dbt(k.data(), k.size()), val = dbt(v.data(), v.size());
    Check((*handle)->put(*handle, nullptr, &key, &val, DB_NOOVERWRITE) == 0, "bdb put");
  };
  e.lookup = [=](const std::string& k, Record& v) {
    DBT key = dbt(k.data(), k.size()), val = dbt(v.data(), v.size());
    val.ulen = u_int32_t(v.size());
    val.flags = DB_DBT_USERMEM;
    return (*handle)->get(*handle, nullptr, &key, &val, 0) == 0;
  };
  e.walk = [=](const auto& visit) {
    DBC* c = nullptr;
    (*handle)->cursor(*handle, nullptr, &c, 0);
    DBT key = dbt(nullptr, 0), val = dbt(nullptr, 0);
    while (c->get(c, &key, &val, DB_NEXT) == 0)
      visit(std::string_view(static_cast<const char*>(key.data), key.size),
            static_cast<const uint8_t*>(val.data), val.size);
    c->close(c);
  };
  e.remove = [=](const std::string& k) {
    DBT key = dbt(k.data(), k.size());
    return (*handle)->del(*handle, nullptr, &key, 0) == 0;
  };
  e.commit = [] {};
  e.close = [=] { (*handle)->close(*handle, DB_NOSYNC); };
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
  e.open = [=] {
    mdb_env_create(&s->env);
    mdb_env_set_mapsize(s->env, std::size_t(4) << 30);
    Check(mdb_env_open(s->env, dir.c_str(), MDB_NOSYNC, 0644) == 0, "lmdb open");
    Check(mdb_txn_begin(s->env, nullptr, 0, &s->txn) == 0, "lmdb txn");
    mdb_dbi_open(s->txn, nullptr, 0, &s->dbi);
  };
  e.insert = [=](const std::string& k, const Record& v) {
    MDB_val key{k.size(), const_cast<char*>(k.data())},
        val{v.size(), const_cast<uint8_t*>(v.data())};
    Check(mdb_put(s->txn, s->dbi, &key, &val, MDB_NOOVERWRITE) == 0, "lmdb put");
  };
  e.lookup = [=](const std::string& k, Record& v) {
    MDB_val key{k.size(), const_cast<char*>(k.data())}, val;
    if (mdb_get(s->txn, s->dbi, &key, &val) != 0) return false;
    std::memcpy(v.data(), val.mv_data, std::min(v.size(), val.mv_size));
    return true;
  };
  e.walk = [=](const auto& visit) {
    MDB_cursor* c;
    mdb_cursor_open(s->txn, s->dbi, &c);
    MDB_val key, val;
    while (mdb_cursor_get(c, &key, &val, MDB_NEXT) == 0)
      visit(std::string_view(static_cast<const char*>(key.mv_data), key.mv_size),
            static_cast<const uint8_t*>(val.mv_data), val.mv_size);
    mdb_cursor_close(c);
  };
  e.remove = [=](const std::string& k) {
    MDB_val key{k.size(), const_cast<char*>(k.data())};
    return mdb_del(s->txn, s->dbi, &key, nullptr) == 0;
  };
  e.commit = [=] {
    Check(mdb_txn_commit(s->txn) == 0, "lmdb commit");
    Check(mdb_txn_begin(s->env, nullptr, 0, &s->txn) == 0, "lmdb txn");
  };
  e.close = [=] {
    mdb_txn_commit(s->txn);
    s->txn = nullptr;
    mdb_env_close(s->env);
  };
  return e;
}

using Maker = Engine (*)(const std::string&);
const std::pair<const char*, Maker> kEngines[] = {
    {"ours", Ours}, {"sqlite", Sqlite}, {"bdb", Berkeley}, {"lmdb", Lightning}};
constexpr int kEngineCount = 4;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The engines' turns over the rounds, then the medians: one table.
void RunOrder(const char* title, const Work& w, const std::string& root, int rounds,
              const std::set<std::string>& chosen, bool commit) {
  std::vector<Seconds> times[kEngineCount];
  std::string names[kEngineCount];
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < kEngineCount; ++turn) {
      const int k = (round + turn) % kEngineCount;
      if (k != 0 && !chosen.empty() && !chosen.count(kEngines[k].first)) continue;
      const std::string dir = root + "/" + kEngines[k].first;
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      Engine e = kEngines[k].second(dir);
      names[k] = e.name;
      times[k].push_back(RunEngine(e, w, commit));
      std::filesystem::remove_all(dir);
    }
  }
  double median[kEngineCount][kPhaseCount];
  for (int k = 0; k < kEngineCount; ++k)
    for (int p = 0; p < kPhaseCount; ++p) {
      if (times[k].empty()) continue;
      std::vector<double> v;
      for (const Seconds& s : times[k]) v.push_back(s[p]);
      median[k][p] = Median(v);
    }
  std::printf("\n%s: median milliseconds over %d rounds (peer / RA-ZODO in brackets)\n\n", title,
              rounds);
  std::printf("| %-11s |", "engine");
  for (const char* p : kPhases) std::printf(" %-16s |", p);
  std::printf("\n|-------------|");
  for (int p = 0; p < kPhaseCount; ++p) std::printf("------------------|");
  std::printf("\n");
  // A ratio needs both times above a millisecond; below that it says
  // nothing but the timer's noise.
  constexpr double kShortest = 1e-3;
  for (int k = 0; k < kEngineCount; ++k) {
    if (times[k].empty()) continue;
    std::printf("| %-11s |", names[k].c_str());
    for (int p = 0; p < kPhaseCount; ++p) {
      char ratio[32] = "";
      if (k != 0) {
        if (median[0][p] >= kShortest && median[k][p] >= kShortest)
          std::snprintf(ratio, sizeof ratio, "(%.2f)", median[k][p] / median[0][p]);
        else
          std::snprintf(ratio, sizeof ratio, "(-)");
      }
      std::printf(" %8.1f %-7s |", median[k][p] * 1e3, ratio);
    }
    std::printf("\n");
  }
}

// The load average the rounds ran under: timings on a busy machine mean little.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::size_t(std::atol(argv[1])) : 100000;
  const std::string root = argc > 2 ? argv[2] : "db-bench-files";
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::set<std::string> chosen(argv + std::min(argc, 4), argv + argc);
  std::filesystem::remove_all(root);

  std::mt19937_64 rng(1989);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::set<std::string> unique;
  while (unique.size() < n) {
    std::string k(10 + rng() % 28, ' ');
    for (char& c : k) c = alphabet[rng() % alphabet.size()];
    unique.insert(k);
  }
  Work random;
  random.keys.assign(unique.begin(), unique.end());
  random.insertOrder.resize(n);
  for (std::size_t i = 0; i < n; ++i) random.insertOrder[i] = i;
  Work ascending = random;
  random.lookupOrder = random.insertOrder;
  std::shuffle(random.insertOrder.begin(), random.insertOrder.end(), rng);
  std::shuffle(random.lookupOrder.begin(), random.lookupOrder.end(), rng);
  random.deleteOrder.assign(random.lookupOrder.begin(), random.lookupOrder.begin() + long(n / 2));
  std::shuffle(random.deleteOrder.begin(), random.deleteOrder.end(), rng);
  // Ascending: every phase in key order, the delete taking every other key.
  ascending.lookupOrder = ascending.insertOrder;
  for (std::size_t i = 0; i < n; i += 2) ascending.deleteOrder.push_back(i);

  const bool commit = chosen.count("commit") != 0;
  std::printf(
      "%zu cards of %zu bytes, keys of 10..37 characters; durability: none (no engine "
      "syncs); %s\n",
      n, kRecord,
      commit ? "insert and delete end with a commit"
             : "SQLite and LMDB commit at close");
  std::printf("load average before: %s\n", LoadAverage().c_str());
  const bool both = !chosen.count("random") && !chosen.count("ascending");
  std::set<std::string> engines = chosen;
  engines.erase("random");
  engines.erase("ascending");
  engines.erase("commit");
  if (both || chosen.count("random"))
    RunOrder("Keys in random order", random, root, rounds, engines, commit);
  if (both || chosen.count("ascending"))
    RunOrder("Keys in ascending order", ascending, root, rounds, engines, commit);
  std::printf("\nload average after: %s\n", LoadAverage().c_str());
  std::filesystem::remove_all(root);
  return 0;
}
