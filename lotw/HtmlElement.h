#pragma once

#include <QString>

#include <memory>

class HtmlElementList;
struct HtmlTree;

// One element of a parsed page. A cheap handle that keeps its page alive; null when a look-up
// found nothing, and then every accessor returns an empty result.
class HtmlElement
{
public:
    HtmlElement() = default;
    HtmlElement(std::shared_ptr<const HtmlTree> tree, int index);

    bool isNull() const { return index < 0; }
    QString tagName() const; // upper case, "TR"
    QString id() const;      // the id attribute, empty when there is none
    QString getAttribute(const QString& name) const;
    // The text as a browser renders it: white space collapsed, cells separated by tabs, rows
    // and blocks by line breaks, no leading or trailing white space.
    QString innerText() const;
    // innerText(), or a null text when it holds more than mostVisible characters other than
    // white space: a look for a short text that does not read all of a large element.
    QString innerTextOfAtMost(qsizetype mostVisible) const;
    // Whether any text node below it holds c: a quick look before innerText(), whose
    // characters all come from text nodes.
    bool textNodesHold(QChar c) const;
    QString innerHTML() const; // the content serialised with upper-case tag names ("<B>")
    QString href() const;      // the href attribute resolved against the page address and <base>
    // Descendants at any depth in document order; the name is case-insensitive, "*" is any.
    HtmlElementList getElementsByTagName(const QString& tag) const;
    // How many of them there are, counted up to most + 1.
    int countElementsByTagName(const QString& tag, int most) const;

private:
    std::shared_ptr<const HtmlTree> tree;
    int index = -1; // position in the tree's nodes
};
