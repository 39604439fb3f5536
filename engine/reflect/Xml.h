// A read-only XML document over a kept copy of its source text. Inner markup is the source exactly
// as written between an element's tags (no entity decoding, white space kept).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class XmlDocument;

/// An element of a parsed document; valid while its document lives.
class XmlElement
{
  public:
    /// The element's name.
    std::string name() const;
    /// The first child element of this name, or nothing.
    std::optional<XmlElement> firstChild(std::string_view name) const;
    /// The markup between the start and end tags, exactly as in the source ("" for <a/>).
    std::string innerMarkup() const;

  private:
    friend class XmlDocument;
    XmlElement(const XmlDocument* document, const void* node) : document_(document), node_(node) {}
    const XmlDocument* document_;
    const void* node_;
};

/// The result of parsing: a document, or an error with its byte offset.
class XmlDocument
{
  public:
    /// Parses a text; check ok() afterwards.
    static std::unique_ptr<XmlDocument> parse(std::string text);
    ~XmlDocument();

    bool ok() const { return error_.empty(); }
    /// What went wrong, and where (byte offset into the text).
    const std::string& error() const { return error_; }
    long errorOffset() const { return errorOffset_; }

    /// Every element of this name at any depth, in document order.
    std::vector<XmlElement> elementsByName(std::string_view name) const;

  private:
    friend class XmlElement;
    XmlDocument();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    long errorOffset_ = -1;
};

} // namespace engine
