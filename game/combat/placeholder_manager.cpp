/*
 * Turns authored text with braced tokens into plain text, a number, or text with computed blocks.
 * One scanner, Resolve, copies the literal parts and sends each token to the entity or the buff
 * lookup; a token that neither can answer goes through unchanged in its braces. Expression
 * evaluates the whole result, while ExpressionText evaluates just the tagged blocks after the
 * tokens are in place. The functions share no mutable state, so the outcome depends on the text,
 * the context and the current scene.
 */
#include "game/combat/placeholder_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/expr/number_format.h"
#include "engine/expr/numeric_cast.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_roles.h"
#include "game/core/scene_load_manager.h"

namespace game {

using engine::expr::FormatInt;
using engine::expr::FormatSingle;

// A null entity leaves the handle empty, so "entity" tokens then stay in braces. The buff is kept
// as a raw pointer and must outlive the resolution.
PlaceholderType::PlaceholderType(const Entity* entity_, const BuffInfo* buffInfo_) : buffInfo(buffInfo_) {
  if (entity_) entity = entity_->HandleAs<Entity>();
}

namespace {

constexpr std::string_view kBlockOpen = "<expression>";
constexpr std::string_view kBlockClose = "</expression>";

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

std::string Braced(std::string_view token) {
  std::string s;
  s.reserve(token.size() + 2);
  s += '{';
  s += token;
  s += '}';
  return s;
}

// The shortest match of one or more characters other than line breaks, starting at
// `contentStart`, followed by `close`: the index of the close, or npos.
std::size_t FindClose(std::string_view text, std::size_t contentStart, std::string_view close) {
  // The first character is taken as content whatever it is, because a token needs at least one. In
  // "{}a}" the search for the close starts after the first "}", so the token is "}a"; a bare "{}"
  // has no match.
  if (contentStart >= text.size() || IsLineBreak(text[contentStart])) return std::string_view::npos;
  for (std::size_t i = contentStart + 1; i + close.size() <= text.size(); ++i) {
    if (text.compare(i, close.size(), close) == 0) return i;
    if (IsLineBreak(text[i])) return std::string_view::npos;
  }
  return std::string_view::npos;
}

// Keeps a log line bounded when the authored text is long.
std::string_view Shorten(std::string_view text) { return text.substr(0, std::min<std::size_t>(text.size(), 120)); }

// The third dot-separated part of the token, or empty.
std::string_view ThirdPart(std::string_view token) {
  // For "entity.getbuffstack.Burn.x" the dots are at 6, 19 and 24, which gives "Burn". Without a
  // third dot the part runs to the end of the token.
  std::size_t a = token.find('.');
  if (a == std::string_view::npos) return {};
  std::size_t b = token.find('.', a + 1);
  if (b == std::string_view::npos) return {};
  std::size_t c = token.find('.', b + 1);
  return token.substr(b + 1, c == std::string_view::npos ? std::string_view::npos : c - b - 1);
}

// The scene being loaded or loaded now, as the scene loader knows it.
bool InHub() {
  // No current scene counts as outside the hub. The id is matched by substring, so a longer id
  // that contains the name also counts.
  const SceneData* scene = SceneLoadManager::GetCurrentScene();
  return scene && scene->id.find("Wrenfield") != std::string::npos;
}

// The log shows the authored text instead of the resolved one, so the message can be matched to
// its data.
std::optional<float> Evaluate(std::string_view resolved, std::string_view original) {
  auto r = engine::expr::Evaluate(resolved, PlaceholderManager::kLimits);
  if (!r.ok) {
    engine::LogError("[Placeholder] expression \"{}\" does not evaluate: {}", Shorten(original), r.error);
    return std::nullopt;
  }
  return r.value.AsSingle();
}

}  // namespace

// Names are compared exactly, case included: "curhp" is lower case but "curShield" is not. Money
// is cut to a whole number, while the other stats are written as floats.
std::string PlaceholderManager::GetEntityPlaceholders(std::string_view token, const Entity& entity) {
  const CurrentStats& c = entity.groupStats.currentStats;
  const EntityStats& m = entity.groupStats.entityStats;
  if (token == "entity.money") return FormatInt(engine::expr::TruncateToInt32(c.money));
  if (token == "entity.attack") return FormatSingle(m.attack);
  if (token == "entity.curhp") return FormatSingle(c.hp);
  if (token == "entity.maxhp") return FormatSingle(m.maxHp);
  if (token == "entity.curShield") return FormatSingle(c.shield);
  if (token == "entity.maxShield") return FormatSingle(m.maxShield);
  if (token == "entity.curammo") return FormatSingle(c.ammo);
  if (token == "entity.maxammo") return FormatSingle(m.maxAmmo);
  struct SkillToken {
    std::string_view token;
    SkillStackSlot slot;
    bool max;
  };
  static constexpr SkillToken kSkillTokens[] = {
      {"entity.getskill.secondary.curstack", SkillStackSlot::Secondary, false},
      {"entity.getskill.secondary.maxstack", SkillStackSlot::Secondary, true},
      {"entity.getskill.utility.curstack", SkillStackSlot::Utility, false},
      {"entity.getskill.utility.maxstack", SkillStackSlot::Utility, true},
  };
  // A known skill token always yields a number: 0 stands for an entity that is no player
  // character, has no skill stacks, or has nothing in that slot. That keeps an expression around
  // it computable.
  for (const SkillToken& s : kSkillTokens) {
    if (token != s.token) continue;
    std::int32_t v = 0;
    const auto* skills = entity.IsPlayerCharacter() ? entity.gameObject().TryGet<SkillHandlerStacks>() : nullptr;
    if (skills)
      if (auto stack = skills->GetSkillStack(s.slot)) v = s.max ? stack->maxStack : stack->curStack;
    return FormatInt(v);
  }
  if (token.find("entity.getbuffstack.") != std::string_view::npos) {
    const auto* buffs = entity.gameObject().TryGet<BuffHandler>();
    // A missing handler and a buff that is not held take the same path to the fallback below.
    if (const BuffInfo* held = buffs ? buffs->FindBuff(ThirdPart(token)) : nullptr) return FormatInt(held->curStack);
    // Descriptions read in the hub (the codex) compute with one stack.
    return FormatInt(InHub() ? 1 : 0);
  }
  return Braced(token);
}

// A buff without data keeps "buff.name" in braces, while its stack count can still be read.
std::string PlaceholderManager::GetBuffPlaceholders(std::string_view token, const BuffInfo& buffInfo) {
  if (token == "buff.name") return buffInfo.buffData ? buffInfo.buffData->buffName : Braced(token);
  if (token == "buff.stack") return FormatInt(buffInfo.curStack);
  return Braced(token);
}

namespace {

// The resolved text of an expression, on the stack: evaluating a modifier's expression every
// tick must not cost a heap allocation. Past the evaluator's length limit it only counts, so
// that the caller can take the long way and get the evaluator's own message.
class BoundedText {
 public:
  // Once one piece does not fit, size_ is past the buffer and every later piece is skipped too, so
  // the kept text never has a gap. At 1020 characters, a piece of 10 copies nothing and moves
  // size_ to 1030.
  void append(std::string_view s) {
    if (size_ + s.size() <= sizeof buffer_) s.copy(buffer_ + size_, s.size());
    size_ += s.size();
  }
  bool fits() const { return size_ <= sizeof buffer_; }
  // Call it only while fits() holds; beyond that size_ is larger than the buffer.
  std::string_view view() const { return {buffer_, size_}; }

 private:
  char buffer_[PlaceholderManager::kLimits.maxLength];
  std::size_t size_ = 0;
};

// A template so that one scan serves both std::string and BoundedText; the output needs nothing
// but append.
template <class Out>
void Resolve(std::string_view text, const PlaceholderType* context, Out& out) {
  const Entity* entity = context ? context->entity.Get() : nullptr;
  const BuffInfo* buff = context ? context->buffInfo : nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = FindClose(text, open + 1, "}");
    if (close == std::string_view::npos) {
      // No token starts here; a later "{" may still start one.
      out.append(text.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    out.append(text.substr(pos, open - pos));
    const std::string_view token = text.substr(open + 1, close - open - 1);
    // The choice goes by substring, entity first. "entity.getbuffstack.Burn" contains both words
    // and is answered by the entity; with only a buff in the context it reaches the buff lookup,
    // which puts it back in braces.
    if (entity && token.find("entity") != std::string_view::npos) out.append(PlaceholderManager::GetEntityPlaceholders(token, *entity));
    else if (buff && token.find("buff") != std::string_view::npos) out.append(PlaceholderManager::GetBuffPlaceholders(token, *buff));
    else out.append(text.substr(open, close + 1 - open));
    // The scan goes on in the source text, so a value that itself contains braces is not resolved
    // again.
    pos = close + 1;
  }
  if (pos < text.size()) out.append(text.substr(pos));
}

}  // namespace

std::string PlaceholderManager::ResolvePlaceholders(std::string_view text, const PlaceholderType* context) {
  std::string out;
  out.reserve(text.size());
  Resolve(text, context, out);
  return out;
}

std::optional<float> PlaceholderManager::Expression(std::string_view expression, const PlaceholderType* context) {
  BoundedText resolved;
  Resolve(expression, context, resolved);
  if (resolved.fits()) return Evaluate(resolved.view(), expression);
  return Evaluate(ResolvePlaceholders(expression, context), expression);
}

std::optional<std::string> PlaceholderManager::ExpressionText(std::string_view expression, const PlaceholderType* context,
                                                              bool isInteger) {
  // Tokens go first, over the whole text, so blocks hold finished values and tokens outside blocks
  // are replaced as well.
  const std::string text = ResolvePlaceholders(expression, context);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find(kBlockOpen, pos);
    if (open == std::string::npos) break;
    const std::size_t contentStart = open + kBlockOpen.size();
    const std::size_t close = FindClose(text, contentStart, kBlockClose);
    if (close == std::string::npos) {
      // An opening tag without a close on its line stays as text. Stepping on by one character
      // lets a later tag still be found.
      out.append(text, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    out.append(text, pos, open - pos);
    auto value = Evaluate(std::string_view(text).substr(contentStart, close - contentStart), expression);
    // One failing block discards the whole text, including the parts already built.
    if (!value) return std::nullopt;
    // A value of 7.5 becomes "7" with isInteger and "7.5" without. Widening shows the float's own
    // rounding: 0.1 is written as 0.100000001490116.
    out += isInteger ? FormatInt(engine::expr::TruncateToInt32(*value)) : engine::expr::FormatDouble(*value);
    pos = close + kBlockClose.size();
  }
  if (pos < text.size()) out.append(text, pos);
  return out;
}

}  // namespace game
