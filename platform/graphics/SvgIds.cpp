#include "platform/graphics/SvgIds.h"

#include <map>
#include <utility>

namespace {

constexpr std::string_view kPrefixes[] = {"surface", "image"};

// The length of the id at text[at] ("surface" or "image" and digits, then a quote), 0 for none;
// `prefix` tells which one.
std::size_t IdAt(std::string_view text, std::size_t at, std::string_view& prefix) {
  for (const std::string_view p : kPrefixes) {
    if (text.substr(at, p.size()) != p) continue;
    std::size_t end = at + p.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + p.size() || end >= text.size() || text[end] != '"') return 0;
    prefix = p;
    return end - at;
  }
  return 0;
}

}  // namespace

std::string NumberSurfaceIds(std::string_view svg) {
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> numbers;
  std::map<std::string_view, std::size_t> next;
  std::string out;
  out.reserve(svg.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    // An id starts after id=" or after "# (a reference).
    const bool afterId = i >= 4 && svg.substr(i - 4, 4) == "id=\"";
    const bool afterHash = i >= 2 && svg[i - 1] == '#' && svg[i - 2] == '"';
    if (!afterId && !afterHash) continue;
    std::string_view prefix;
    const std::size_t length = IdAt(svg, i, prefix);
    if (length == 0) continue;
    const std::string_view id = svg.substr(i, length);
    auto [it, added] = numbers.try_emplace({prefix, id}, 0);
    if (added) it->second = ++next[prefix];
    out.append(svg.substr(copied, i - copied));
    out.append(prefix).append(std::to_string(it->second));
    copied = i + length;
    i = copied - 1;
  }
  out.append(svg.substr(copied));
  return out;
}
