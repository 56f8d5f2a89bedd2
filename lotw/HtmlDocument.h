#pragma once

#include "lotw/HtmlElement.h"
#include "lotw/HtmlElementList.h"

#include <QByteArray>
#include <QUrl>

#include <memory>

struct HtmlTree;

// A parsed page (an HTML5 parser, as a browser would read it) in a small document model: the
// body, elements by id and tag, their texts, mark-up and links.
class HtmlDocument
{
public:
    // Decodes the bytes by the charset of the Content-Type header, else of a <meta> charset,
    // else as Windows-1252, and parses them. address is the page's own address, for links.
    static std::shared_ptr<HtmlDocument> Parse(const QByteArray& bytes,
                                               const QByteArray& contentType, const QUrl& address);
    // An empty page at address.
    static std::shared_ptr<HtmlDocument> Empty(const QUrl& address = QUrl());

    HtmlElement body() const;
    HtmlElement getElementById(const QString& id) const;
    HtmlElementList getElementsByTagName(const QString& tag) const;
    QUrl url() const;

private:
    explicit HtmlDocument(std::shared_ptr<const HtmlTree> tree);
    std::shared_ptr<const HtmlTree> tree;
};
