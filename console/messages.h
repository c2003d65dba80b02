/*
 * Holds the failure texts as compile-time constants, with one helper that fills in their places. A
 * caller picks a constant and passes the arguments in the order of the pattern's numbers, as the
 * scanner does for an unclosed string; a pattern without places can be used directly. Nothing ties
 * a constant to its argument count at compile time, so a change to the places in a pattern needs
 * the same change at its callers.
 */
#pragma once
#include <string>
#include <string_view>

#include <fmt/format.h>

/// Every English failure text of the command language, in one place. Each is a fmt pattern whose
/// positional arguments ({0}, {1}, ...) are filled by `Message`. Players and tests read them
/// verbatim, so change a text only together with its tests.
namespace console::messages {

// Scanner.
inline constexpr std::string_view kInputEmpty = "Input string is empty";
// The scanner passes the text after the opening quote: `say "hi` gives `String not terminated near
// <hi>`.
inline constexpr std::string_view kStringNotTerminated = "String not terminated near <{0}>";

// Parser.
inline constexpr std::string_view kUnexpectedTokenNamed = "Unexpected token {0} near \"..{1}\"";
// Without the token name the excerpt becomes argument 0, not 1, so the two forms are not
// interchangeable at a call.
inline constexpr std::string_view kUnexpectedToken = "Unexpected token near \"..{0}\"";
// The two dots are literal text in front of the excerpt, not part of the argument.
inline constexpr std::string_view kMissingBracket = "Missing ']' near \"..{0}\"";
inline constexpr std::string_view kMissingParen = "Missing ')' near \"..{0}\"";
inline constexpr std::string_view kNestedTooDeep = "Expression nested too deeply near \"..{0}\"";

// Stack objects.
inline constexpr std::string_view kNoSetter = "property \"{0} ({1})\" has no setter";
// Takes its arguments in the same order as kNoSetter.
inline constexpr std::string_view kNoGetter = "property \"{0} ({1})\" has no getter";
inline constexpr std::string_view kObjectDestroyed = "the object holding \"{0}\" no longer exists";
inline constexpr std::string_view kRequireStatic = "require static method but get instance method \"{0}\" in \"{1}\"";

// Evaluator.
inline constexpr std::string_view kFatalStack = "fatal stack error";
inline constexpr std::string_view kNoCallableNamed = "cannot find callable named \"{0}\" near \"{1}\"";
inline constexpr std::string_view kCannotConvertLiteral = "cannot convert \"{0}\" to type \"{1}\" near \"{2}\"";
inline constexpr std::string_view kBadNumber = "cannot read \"{0}\" as a number of type \"{1}\" near \"{2}\"";
inline constexpr std::string_view kCannotParseQuoted = "cannot parse \"{0}\" to type \"{1}\" near \"{2}\"";
// Differs from kCannotParseQuoted only in leaving the type without quotes.
inline constexpr std::string_view kCannotParse = "cannot parse \"{0}\" to type {1} near \"{2}\"";
inline constexpr std::string_view kMemberFromNull = "cannot get member from null near \"{0}\"";
inline constexpr std::string_view kNoMember = "\"{0}\" has no member named \"{1}\" near \"{2}\"";
inline constexpr std::string_view kInvalidMemberDot = "invalid member dot \"{0}\" from {1} around \"{2}\"";
inline constexpr std::string_view kUnknownInput = "don't know how to handle input \"{0}\" near \"{1}\"";
inline constexpr std::string_view kNotCallable = "<{0}> is not callable near \"{1}\"";
inline constexpr std::string_view kParameterNotProvided = "parameter \"{0}\" of method \"{1}\" is not provided";
// The word null is fixed in the pattern, so the excerpt is argument 2 here but 3 in
// kInvalidParameterType, which also takes the offending type.
inline constexpr std::string_view kNullParameter = "invalid parameter value \"null\" for \"{0}\" ({1}) near \"{2}\"";
inline constexpr std::string_view kInvalidParameterType = "invalid parameter type \"{0}\" for \"{1}\" ({2}) near \"{3}\"";
inline constexpr std::string_view kElementFromKind = "cannot get element from <{0}> near \"{1}\"";
inline constexpr std::string_view kElementFromNull = "cannot get element from \"null\" near \"{0}\"";
inline constexpr std::string_view kCannotBeIndexOf = "<{0}> cannot be index of \"{1}\" near \"{2}\"";
inline constexpr std::string_view kCannotBeIndex = "<{0}> cannot be index near \"{1}\"";
// Has no place for an excerpt, unlike kCannotBeIndex.
inline constexpr std::string_view kNullIndex = "null cannot be index \"{0}\"";
inline constexpr std::string_view kSetElementOfKind = "cannot set element of <{0}> near \"{1}\"";
inline constexpr std::string_view kSetElementOfNull = "cannot set element of null near \"{0}\"";
inline constexpr std::string_view kSetAsElement = "cannot set <{0}> as element of {1} near \"{2}\"";
// The member name follows a literal `null.`, so the argument `x` reads `null.x`.
inline constexpr std::string_view kWriteToNull = "cannot write value to \"null.{0}\" near \"{1}\"";
// The same text as kNoMember under a second name; an edit to one does not reach the other.
inline constexpr std::string_view kNoMemberToWrite = "\"{0}\" has no member named \"{1}\" near \"{2}\"";
// The pattern supplies the dot between owner and member, so neither argument should carry it.
inline constexpr std::string_view kCannotWriteMember = "cannot write value to \"{0}.{1}\" near \"{2}\"";
inline constexpr std::string_view kCannotWriteIndexed = "cannot write value to \"{0}\" of \"{1}\" near \"{2}\"";
// Takes two arguments and no excerpt, while kSetElementOfCopy spends its second one on the
// excerpt.
inline constexpr std::string_view kWriteToCopy = "cannot write value to \"{0}\" of a copy of \"{1}\": no variable holds it";
inline constexpr std::string_view kSetElementOfCopy = "cannot set element of a copy of \"{0}\" near \"{1}\": no variable holds it";
inline constexpr std::string_view kAssignCallableToType = "cannot assign <{0}> to {1} near \"{2}\"";
inline constexpr std::string_view kAssignToKind = "cannot assign value to <{0}> near \"{1}\"";
inline constexpr std::string_view kAssignCallableToVariable = "cannot assign <{0}> to \"{1}\" near \"{2}\"";
// The target type is written into the pattern as `(string)`, so argument 2 is only the target and
// argument 3 the excerpt.
inline constexpr std::string_view kAssignToString = "cannot assign \"{0}({1})\" to \"{2} (string)\" near \"{3}\"";
// Five arguments, the most in this list: two for the value, two for the target, then the excerpt.
inline constexpr std::string_view kAssignValue = "cannot assign \"{0} ({1})\" to {2} ({3}) near \"{4}\"";
inline constexpr std::string_view kAssignNull = "cannot assign \"null\" to \"{0}\" near \"{1}\"";
// Argument 0 is the target of the conversion; the null source is fixed text.
inline constexpr std::string_view kConvertNull = "cannot convert \"null\" to \"{0}\" near \"{1}\"";

// Element access and reflection utilities.
inline constexpr std::string_view kIndexOutOfRange = "index out of range: {0}";
inline constexpr std::string_view kCannotIndexType = "cannot index object of type {0}";
inline constexpr std::string_view kIndexByNull = "cannot index object by null";
// Extends kCannotIndexType with what was used as the index, in argument 1.
inline constexpr std::string_view kCannotIndexTypeBy = "cannot index object of type {0} by {1}";
inline constexpr std::string_view kSetNullElement = "cannot set null to element of \"{0}\" object";
// Argument 0 is what was offered and argument 1 the container; in kSetNullElement the container is
// argument 0.
inline constexpr std::string_view kSetWrongElement = "cannot set \"{0}\" to element of \"{1}\" object";
inline constexpr std::string_view kCannotSetElement = "cannot set element of \"{0}\" object";
// The index comes first and the indexed object second, the reverse of kCannotIndexTypeBy.
inline constexpr std::string_view kKeyCannotBeIndex = "\"{0}\" cannot be index of \"{1}\" object";

}  // namespace console::messages

namespace console {

/// Fills a message pattern of console::messages with its arguments.
template <class... Args>
std::string Message(std::string_view pattern, const Args&... args) {
  // The pattern is a function parameter, not a constant expression, so fmt::runtime is needed to
  // move the format check to run time. A place without an argument then throws fmt::format_error,
  // while a surplus argument is ignored. A literal brace in a pattern must be doubled.
  return fmt::format(fmt::runtime(pattern), args...);
}

}  // namespace console
