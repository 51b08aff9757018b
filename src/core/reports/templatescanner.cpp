/*
 * Turns the UTF-8 text of a template into its list of tags in one pass, run from the constructor.
 * scan looks for the current opening delimiter, finds the matching close, and classifies the
 * trimmed contents by their first character. A set-delimiter tag changes m_open and m_close for
 * every tag after it, so tags must be read in text order. Each fault is thrown as a ReportError
 * built by error, which place turns from a byte offset into a line and column.
 */
#include "templatescanner.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trimmed(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A delimiter may not hold blanks or "=".
bool isDelimiter(const std::string &text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return c == '=' || isBlank(c); });
}

TemplateTag tagOf(const std::string &contents, bool triple)
{
    TemplateTag tag;
    if (triple) {
        tag.kind = TemplateTag::Kind::Unescaped;
        tag.name = QString::fromStdString(contents);
        return tag;
    }
    // Empty contents ("{{}}") give '\0', so they fall through to a Variable with an empty name.
    const char sigil = contents.empty() ? '\0' : contents.front();
    switch (sigil) {
    case '#': tag.kind = TemplateTag::Kind::Section; break;
    case '^': tag.kind = TemplateTag::Kind::InvertedSection; break;
    case '/': tag.kind = TemplateTag::Kind::SectionEnd; break;
    case '>': tag.kind = TemplateTag::Kind::Partial; break;
    case '&': tag.kind = TemplateTag::Kind::Unescaped; break;
    case '!': tag.kind = TemplateTag::Kind::Comment; break;
    default:
        tag.kind = TemplateTag::Kind::Variable;
        tag.name = QString::fromStdString(contents);
        return tag;
    }
    // Sigil kinds take their name from the text after the sigil, trimmed again: "{{# rows }}"
    // gives Section "rows".
    tag.name = QString::fromStdString(trimmed(contents.substr(1)));
    return tag;
}

} // namespace

TemplateScanner::TemplateScanner(const std::string &utf8) : m_text(utf8)
{
    scan();
}

void TemplateScanner::scan()
{
    std::size_t position = 0;
    while (position < m_text.size()) {
        // A byte that does not begin the opening delimiter is plain text and only moves the scan
        // on.
        if (m_text.compare(position, m_open.size(), m_open) != 0) {
            ++position;
            continue;
        }
        const std::size_t start = position;
        std::size_t contentStart = start + m_open.size();
        // With the standard braces "{{{name}}}" is a tag of its own, closed by three braces.
        const bool braces = m_open == "{{" && m_close == "}}";
        // Only the standard braces make a triple tag: in "{{{x}}}" the third brace is skipped and
        // the tag ends at "}}}", while after a change to "<% %>" a "<%{" is an ordinary tag.
        const bool triple = braces && contentStart < m_text.size() && m_text[contentStart] == '{';
        const std::string close = triple ? std::string("}}}") : m_close;
        if (triple)
            ++contentStart;
        const std::size_t end = m_text.find(close, contentStart);
        if (end == std::string::npos) {
            throw error(start, QStringLiteral("тег не закрыт: нет «%1».").arg(QString::fromStdString(close)));
        }
        const std::string contents = trimmed(m_text.substr(contentStart, end - contentStart));
        TemplateTag tag;
        // The contents are already trimmed, so "{{ =<% %>= }}" is also read as a change of
        // delimiters.
        if (!triple && !contents.empty() && contents.front() == '=') {
            if (!changeDelimiters(contents)) {
                throw error(start, QStringLiteral("неверная смена разделителей тегов: ожидается вид {{=<% %>=}}."));
            }
            tag.kind = TemplateTag::Kind::SetDelimiter;
        } else {
            tag = tagOf(contents, triple);
        }
        tag.position = start;
        m_tags.push_back(tag);
        // Scanning resumes after the whole closing delimiter, so nothing inside a tag can start
        // another tag.
        position = end + close.size();
    }
}

bool TemplateScanner::changeDelimiters(const std::string &contents)
{
    // "=a b=" of five characters is the shortest valid form; for "=<% %>=" the inner text "<% %>"
    // splits at its first space into "<%" and "%>".
    if (contents.size() < 5 || contents.back() != '=')
        return false;
    const std::string inner = trimmed(contents.substr(1, contents.size() - 2));
    const std::size_t space = inner.find(' ');
    if (space == std::string::npos)
        return false;
    const std::string open = inner.substr(0, space);
    const std::string close = trimmed(inner.substr(space + 1));
    if (!isDelimiter(open) || !isDelimiter(close))
        return false;
    // The delimiters change only when both halves are valid; on failure the caller throws and the
    // old pair is left unchanged.
    m_open = open;
    m_close = close;
    return true;
}

std::pair<int, int> TemplateScanner::place(std::size_t position) const
{
    // An offset past the end is clamped, so it is placed just after the last character.
    position = std::min(position, m_text.size());
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < position; ++i) {
        const unsigned char c = static_cast<unsigned char>(m_text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // A continuation byte belongs to the character before it.
            ++column;
        }
    }
    return {line, column};
}

ReportError TemplateScanner::error(std::size_t position, const QString &what, const QString &detail) const
{
    // The error is returned rather than thrown, so callers write "throw error(...)".
    const auto [line, column] = place(position);
    const QString message = QStringLiteral("Ошибка в шаблоне отчета, строка %1, столбец %2: %3\n"
                                           "Исправьте шаблон в Дизайнере и повторите печать.")
                                .arg(line)
                                .arg(column)
                                .arg(what);
    return ReportError(message, detail, line, column);
}
