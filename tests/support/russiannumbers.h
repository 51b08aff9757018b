#pragma once

#include <QByteArray>

// The numbers of a Russian user's C library, for as long as the object lives: LC_NUMERIC of
// ru_RU.UTF-8, with its decimal comma. The locale is built once per run into a folder of the
// test's own, so the machine needs the locale sources, not the locale itself.
class RussianNumbers
{
public:
    RussianNumbers();
    ~RussianNumbers();
    RussianNumbers(const RussianNumbers &) = delete;
    RussianNumbers &operator=(const RussianNumbers &) = delete;

    // True when the C library now writes 1.5 as "1,5"; the reason is in error() when not.
    bool isActive() const { return m_error.isEmpty(); }
    const QByteArray &error() const { return m_error; }

private:
    QByteArray m_error;
};
