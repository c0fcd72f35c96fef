#pragma once
// Sets a value for the length of a scope and puts the old one back on every
// way out, exceptions included: the data module's marks (BulkUpdate,
// SuspendCommits, ...) must never stay set after a failed run.
#include <utility>

template <typename T>
class ScopedValue
{
public:
    ScopedValue(T &target, T value) : m_target(target), m_old(std::exchange(target, std::move(value))) {}
    ~ScopedValue() { m_target = std::move(m_old); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_target;
    T m_old;
};

// A mark that is on for the scope.
using ScopedMark = ScopedValue<bool>;
