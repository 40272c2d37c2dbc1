#include "common/password.h"

#include "platform/text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sodium.h>

namespace common {

namespace {

// Argon2id at the smallest cost generally held to be safe for stored
// passwords (19 MiB, two passes, one lane): a check takes a few tens of
// milliseconds, which the password window and the tests can afford.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 19u * 1024u * 1024u;

// A stored record is checked only within these costs, so a settings file
// cannot make a password check run for hours or ask for gigabytes.
constexpr unsigned long kMaxMemoryKib = 256u * 1024u;
constexpr unsigned long kMaxPasses = 10;

constexpr std::string_view kTag = kPasswordRecordTag;
// Base64 lengths of the 16-byte salt and the 32-byte hash.
constexpr std::size_t kSaltChars = 22;
constexpr std::size_t kHashChars = 43;
static_assert(crypto_pwhash_argon2id_SALTBYTES == 16);

void start_sodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) {
            std::fputs("Korvane: the password library could not start\n", stderr);
            std::abort();
        }
    });
}

std::string hash_of(std::string_view password)
{
    start_sodium();
    char out[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) {
        // Only a failed allocation gets here. Going on would either lose the
        // password or store it readable, so the program stops.
        std::fputs("Korvane: not enough memory to protect the password\n", stderr);
        std::abort();
    }
    return out;
}

bool verify(std::string const& hash, std::string_view typed)
{
    start_sodium();
    return crypto_pwhash_argon2id_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

std::string record_of(std::string_view password)
{
    return std::string(kTag) + hash_of(password) + "|" + hash_of(platform::to_lower_ascii(password));
}

// Reads "N" at the front of `text` after `key`; moves past it.
bool take_number(std::string_view& text, std::string_view key, unsigned long& value)
{
    if (text.substr(0, key.size()) != key)
        return false;
    text.remove_prefix(key.size());
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// A hash string this system can check: Argon2id, version 19, one lane,
// costs within the bounds above, and well formed as libsodium reads it.
bool is_usable_hash(std::string_view hash)
{
    if (hash.empty() || hash.size() >= crypto_pwhash_argon2id_STRBYTES || hash.find('\0') != std::string_view::npos)
        return false;
    std::string_view rest = hash;
    unsigned long version = 0, memory = 0, passes = 0, lanes = 0;
    if (!take_number(rest, "$argon2id$v=", version) || !take_number(rest, "$m=", memory)
        || !take_number(rest, ",t=", passes) || !take_number(rest, ",p=", lanes) || rest.substr(0, 1) != "$")
        return false;
    if (version != 19 || lanes != 1 || passes < 1 || passes > kMaxPasses || memory > kMaxMemoryKib)
        return false;
    // "$salt$hash" in unpadded base64, of the sizes libsodium writes: a
    // shortened hash would still decode, and then no password would match it.
    rest.remove_prefix(1);
    auto dollar = rest.find('$');
    if (dollar != kSaltChars || rest.size() - dollar - 1 != kHashChars)
        return false;
    start_sodium();
    std::string copy(hash);
    return crypto_pwhash_argon2id_str_needs_rehash(copy.c_str(), kOpsLimit, kMemLimit) >= 0;
}

// The two hashes of a tagged record, or false when it is not one.
bool split_record(std::string_view record, std::string_view& exact, std::string_view& folded)
{
    if (record.substr(0, kTag.size()) != kTag)
        return false;
    record.remove_prefix(kTag.size());
    auto bar = record.find('|');
    if (bar == std::string_view::npos)
        return false;
    exact = record.substr(0, bar);
    folded = record.substr(bar + 1);
    return is_usable_hash(exact) && is_usable_hash(folded);
}

} // namespace

void scramble_password(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordMask);
}

PasswordRecord PasswordRecord::from_password(std::string_view password)
{
    PasswordRecord record;
    if (!password.empty())
        record.m_line = record_of(password);
    return record;
}

PasswordRecord PasswordRecord::from_line(std::string_view line, bool* problem)
{
    if (problem)
        *problem = false;
    PasswordRecord record;
    if (line.empty())
        return record;

    if (line.substr(0, kTag.size()) == kTag) {
        std::string_view exact, folded;
        if (split_record(line, exact, folded))
            record.m_line = std::string(line);
        else if (problem)
            *problem = true;
        return record;
    }

    // The older scrambled form. A typed password holds no control character,
    // so one after unscrambling means the line was not written by scrambling
    // a password: it cannot be used.
    std::string plain(line);
    scramble_password(plain);
    for (char c : plain) {
        auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F) {
            if (problem)
                *problem = true;
            return record;
        }
    }
    record.m_plain = std::move(plain);
    record.m_plain_record = std::make_shared<std::string>();
    return record;
}

bool PasswordRecord::matches_exactly(std::string_view typed) const
{
    if (!m_plain.empty())
        return typed == m_plain;
    std::string_view exact, folded;
    if (!split_record(m_line, exact, folded))
        return typed.empty();
    return verify(std::string(exact), typed);
}

bool PasswordRecord::matches_ignoring_case(std::string_view typed) const
{
    if (!m_plain.empty())
        return platform::equals_ignoring_case(typed, m_plain);
    std::string_view exact, folded;
    if (!split_record(m_line, exact, folded))
        return typed.empty();
    return verify(std::string(folded), platform::to_lower_ascii(typed));
}

std::string PasswordRecord::line() const
{
    if (m_plain.empty())
        return m_line;
    if (m_plain_record->empty())
        *m_plain_record = record_of(m_plain);
    return *m_plain_record;
}

} // namespace common
