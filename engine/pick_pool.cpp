/*
 * Looks up, stores and parses the picks a tournament can be played on. Names are compared exactly,
 * including case. from_dict keeps the list as the file has it, while parse_pick_list trims names
 * and drops repeats.
 */
#include "engine/pick_pool.h"

#include <set>

#include "engine/errors.h"
#include "engine/pick_text.h"
#include "engine/record_reader.h"

bool PickPool::contains(const std::string& name) const { return find(name) != nullptr; }

// The pointer refers into picks, so changing that vector can invalidate it. Null means the name is
// not in the pool.
const PoolPick* PickPool::find(const std::string& name) const {
  for (const PoolPick& pick : picks) {
    if (pick.name == name) return &pick;
  }
  return nullptr;
}

Json PickPool::to_dict() const {
  Json list = Json::array();
  for (const PoolPick& pick : picks) {
    Json entry = Json::object();
    entry["name"] = pick.name;
    if (!pick.picture.empty()) entry["picture"] = pick.picture;
    list.push_back(std::move(entry));
  }
  Json object = Json::object();
  object["called"] = called;
  object["picks"] = std::move(list);
  return object;
}

PickPool PickPool::from_dict(const Json& object) {
  const RecordReader reader(object, "PickPool");
  PickPool pool;
  reader.read("called", pool.called);
  if (!reader.has("picks")) return pool;
  const Json& list = object.at("picks");
  if (!list.is_array()) throw RecordFormatError("PickPool", "picks", std::string("expected a list, got ") + list.type_name());
  for (const Json& item : list) {
    const RecordReader entry(item, "PoolPick");
    PoolPick pick;
    entry.read("name", pick.name);
    entry.read("picture", pick.picture);
    pool.picks.push_back(std::move(pick));
  }
  return pool;
}

std::vector<PoolPick> parse_pick_list(const std::string& text) {
  std::vector<PoolPick> picks;
  std::set<std::string> seen;
  std::size_t start = 0;
  // Each pass takes one line; the last sets start past text.size(), which ends the loop.
  // "A\n\nB\nA" gives A, then B.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string name = trimmed_pick(text.substr(start, end - start));
    // insert() reports true only for a name not seen before, so the first occurrence sets the
    // order.
    if (!name.empty() && seen.insert(name).second) picks.push_back({name, ""});
    start = end + 1;
  }
  return picks;
}
