#pragma once
// Results, not exceptions, across module borders: a function that can fail
// returns Result<T>, holding either its value or the Error that stopped it.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace korvane {

// A failure as the programs report it: a Windows-like error number, the
// platform's description of it ("File not found"), and the path or operation
// it concerns. `source` names who raised it, as an error trap quotes it.
struct Error {
    int number = 0;
    std::string description;
    std::string path;
    std::string source = "Korvane";
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T const& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    Error const& error() const
    {
        assert(!ok());
        return std::get<1>(m_state);
    }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    Error const& error() const
    {
        assert(!ok());
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

} // namespace korvane
