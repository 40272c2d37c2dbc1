#include "survey/name_pairing.h"

#include "platform/text.h"

#include <unordered_map>

namespace survey {

NamePairs pair_names(std::vector<std::string_view> const& stored, std::vector<std::string_view> const& current)
{
    NamePairs pairs;
    pairs.current_of_stored.assign(stored.size(), std::nullopt);
    pairs.current_taken.assign(current.size(), false);

    std::unordered_map<std::string_view, std::size_t> exact;
    exact.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i)
        exact.emplace(current[i], i);
    bool any_left = false;
    for (std::size_t s = 0; s < stored.size(); ++s) {
        auto it = exact.find(stored[s]);
        if (it != exact.end() && !pairs.current_taken[it->second]) {
            pairs.current_of_stored[s] = it->second;
            pairs.current_taken[it->second] = true;
        } else {
            any_left = true;
        }
    }
    if (!any_left)
        return pairs;

    // The names not taken, by their case-folded form, each list in listing order.
    std::unordered_map<std::string, std::vector<std::size_t>> folded;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!pairs.current_taken[i])
            folded[platform::to_lower_ascii(current[i])].push_back(i);
    }
    std::unordered_map<std::string, std::size_t> next_of;
    for (std::size_t s = 0; s < stored.size(); ++s) {
        if (pairs.current_of_stored[s] || exact.count(stored[s]))
            continue;
        auto key = platform::to_lower_ascii(stored[s]);
        auto it = folded.find(key);
        if (it == folded.end())
            continue;
        auto& next = next_of[key];
        if (next >= it->second.size())
            continue;
        auto index = it->second[next++];
        pairs.current_of_stored[s] = index;
        pairs.current_taken[index] = true;
    }
    return pairs;
}

} // namespace survey
