#include "engine/core/type_ids.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine {

int TypeIds::IdOf(const std::type_info& type) {
  // Ids are handed out once per type for the life of the process; the lock covers Worlds that
  // run on several threads.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, int> ids;
  std::lock_guard lock(mutex);
  return ids.try_emplace(type, static_cast<int>(ids.size())).first->second;
}

}  // namespace engine
