// pugixml checks the document and gives the element tree. The inner markup has to be the source text
// exactly, which pugixml does not keep (it decodes entities and drops comments in place), so one
// linear scan of the kept source records, for every element in document order, where its name and
// its content begin and end. An element found through pugixml is matched to its record by the byte
// offset of its name. The scan also rejects what pugixml lets through but a document may not have:
// more than one root element and text outside the root. Nothing here recurses, so deep nesting
// costs memory, not stack.
#include "engine/reflect/Xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace engine
{

namespace
{

// Byte offsets into the kept source. Records are added at start tags, so they stand in rising
// nameOffset order, which the binary search in spanOf needs. For <a>hi</a> the name is at 1 and
// the content runs from 3 up to 5.
struct ElementSpan
{
    size_t nameOffset;
    size_t innerBegin;
    size_t innerEnd;
};

struct ScanError
{
    std::string what;
    size_t offset;
};

// compare cuts the range at the end of the text, so a prefix running past it just does not match.
// It throws when at is beyond the text's size, so callers keep at within it.
bool startsWith(const std::string& text, size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

class SourceScanner
{
  public:
    explicit SourceScanner(const std::string& text) : text_(text) {}

    // Adds one span per start tag and returns nothing when the text passes. End tags are matched
    // by nesting alone, without comparing names, because parse runs this only after pugixml has
    // accepted the text.
    std::optional<ScanError> scan(std::vector<ElementSpan>& spans)
    {
        // A UTF-8 byte order mark is not white space, so unless skipped it would be refused as
        // text outside the root. Offsets still count from the first byte.
        size_t i = startsWith(text_, 0, "\xEF\xBB\xBF") ? 3 : 0;
        std::vector<size_t> open;
        bool rootSeen = false;
        while (i < text_.size())
        {
            if (text_[i] != '<')
            {
                if (open.empty() && !std::isspace(static_cast<unsigned char>(text_[i])))
                    return ScanError{"text outside the root element", i};
                ++i;
                continue;
            }
            size_t next = 0;
            // Comments and CDATA sections are tested before the plain "<!" they also begin with,
            // and are skipped whole, so a '<' or '>' inside them is not taken for a tag. A missing
            // terminator leaves next at npos, which is caught once below for these branches.
            if (startsWith(text_, i, "<!--"))
                next = after(i + 4, "-->");
            else if (startsWith(text_, i, "<![CDATA["))
                next = after(i + 9, "]]>");
            else if (startsWith(text_, i, "<?"))
                next = after(i + 2, "?>");
            else if (startsWith(text_, i, "<!"))
                next = afterDeclaration(i + 2);
            else if (startsWith(text_, i, "</"))
            {
                next = after(i + 2, ">");
                if (open.empty())
                    return ScanError{"end tag without a start tag", i};
                // The end tag closes the innermost open element, whose content stops at this '<'.
                spans[open.back()].innerEnd = i;
                open.pop_back();
            }
            else
            {
                if (open.empty() && rootSeen)
                    return ScanError{"more than one root element", i};
                rootSeen = true;
                const size_t close = endOfTag(i + 1);
                if (close == std::string::npos)
                    return ScanError{"unterminated start tag", i};
                next = close + 1;
                // Both ends start just past the tag. A self-closing element never enters the open
                // stack and so keeps this empty range; for others the end tag moves innerEnd.
                spans.push_back({i + 1, next, next});
                if (text_[close - 1] != '/')
                    open.push_back(spans.size() - 1);
            }
            if (next == std::string::npos)
                return ScanError{"unterminated markup", i};
            i = next;
        }
        // The innermost element still open is reported; one less than its name offset is its '<'.
        if (!open.empty())
            return ScanError{"unclosed element", spans[open.back()].nameOffset - 1};
        return std::nullopt;
    }

  private:
    // Returns the offset just past the terminator, or npos. The npos must be passed on as it is:
    // adding the terminator's size would wrap it to a small valid-looking offset.
    size_t after(size_t from, std::string_view terminator) const
    {
        const size_t at = text_.find(terminator, from);
        return at == std::string::npos ? at : at + terminator.size();
    }

    // Returns the offset of the '>' that ends the tag. One inside a quoted attribute value does
    // not count: for <a t="x>y"> the result is 10, not 7. A quote is closed only by the same
    // character that opened it.
    size_t endOfTag(size_t from) const
    {
        char quote = 0;
        for (size_t i = from; i < text_.size(); ++i)
        {
            const char c = text_[i];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                return i;
        }
        return std::string::npos;
    }

    // Finds the end of a declaration such as DOCTYPE, whose internal subset in [ ] may hold
    // declarations with their own '>'. Only a '>' outside quotes and brackets ends it.
    size_t afterDeclaration(size_t from) const
    {
        char quote = 0;
        int brackets = 0;
        for (size_t i = from; i < text_.size(); ++i)
        {
            const char c = text_[i];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (startsWith(text_, i, "<!--"))
            {
                // Comments are skipped whole, since an apostrophe or bracket in one would upset
                // the quote and bracket state.
                i = after(i + 4, "-->");
                if (i == std::string::npos)
                    return i;
                // The loop's own increment then lands on the first character after the comment.
                --i;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
                return i + 1;
        }
        return std::string::npos;
    }

    const std::string& text_;
};

/// Calls visit on every element below root, in document order, without recursion.
template <typename Visit> void forEachElement(pugi::xml_node root, Visit visit)
{
    pugi::xml_node node = root.first_child();
    while (node)
    {
        if (node.type() == pugi::node_element)
            visit(node);
        // Children come before siblings, which gives document order.
        if (pugi::xml_node child = node.first_child())
        {
            node = child;
            continue;
        }
        // With no child to enter, climb to the nearest ancestor that has a next sibling. Reaching
        // root ends the walk, so root's own siblings are not visited.
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
}

// XmlElement keeps its node as an untyped pointer so that Xml.h needs no pugixml; this turns the
// result of internal_object() back into a node.
pugi::xml_node nodeOf(const void* node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node)));
}

} // namespace

struct XmlDocument::Impl
{
    std::string text;
    pugi::xml_document document;
    std::vector<ElementSpan> spans;

    // Looks for the record whose name offset equals the node's exactly; null when there is none.
    const ElementSpan* spanOf(pugi::xml_node node) const
    {
        const ptrdiff_t offset = node.offset_debug();
        auto it = std::lower_bound(spans.begin(), spans.end(), offset,
                                   [](const ElementSpan& span, ptrdiff_t at)
                                   { return static_cast<ptrdiff_t>(span.nameOffset) < at; });
        return it != spans.end() && static_cast<ptrdiff_t>(it->nameOffset) == offset ? &*it : nullptr;
    }
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
XmlDocument::~XmlDocument() = default;

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string text)
{
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<XmlDocument> result(new XmlDocument());
    Impl& impl = *result->impl_;
    impl.text = std::move(text);
    // load_buffer parses its own copy, leaving impl.text as written. Fixing the encoding to UTF-8
    // prevents a conversion, which would shift pugixml's offsets away from those of the kept text.
    const pugi::xml_parse_result parsed = impl.document.load_buffer(impl.text.data(), impl.text.size(),
                                                                    pugi::parse_default, pugi::encoding_utf8);
    std::optional<ScanError> failure;
    if (!parsed)
        failure =
            ScanError{parsed.description(), std::min(static_cast<size_t>(parsed.offset), impl.text.size())};
    else
        failure = SourceScanner(impl.text).scan(impl.spans);
    if (!failure)
    {
        // Both readers must have seen the same number of elements; otherwise a node could lack a
        // record or get no matching one. There is no single place to blame, so the offset is 0.
        size_t elements = 0;
        forEachElement(impl.document, [&](pugi::xml_node) { ++elements; });
        if (elements != impl.spans.size())
            failure = ScanError{"markup this reader does not support", 0};
    }
    if (failure)
    {
        // A failed parse still returns an object, with its tree and spans emptied, so
        // elementsByName finds nothing in it. The non-empty error text is what makes ok() false.
        result->errorOffset_ = static_cast<long>(failure->offset);
        result->error_ = "XML error at byte " + std::to_string(failure->offset) + ": " + failure->what;
        impl.document.reset();
        impl.spans.clear();
    }
    return result;
}

std::vector<XmlElement> XmlDocument::elementsByName(std::string_view name) const
{
    std::vector<XmlElement> found;
    forEachElement(impl_->document,
                   [&](pugi::xml_node node)
                   {
                       if (name == node.name())
                           found.push_back(XmlElement(this, node.internal_object()));
                   });
    return found;
}

std::string XmlElement::name() const
{
    return nodeOf(node_).name();
}

// Looks at direct children only, skipping text and other non-element nodes; elementsByName is the
// one that searches at any depth.
std::optional<XmlElement> XmlElement::firstChild(std::string_view name) const
{
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && name == child.name())
            return XmlElement(document_, child.internal_object());
    return std::nullopt;
}

// Cuts the content out of the kept text rather than rebuilding it from the tree, so entities and
// comments come back as written. An element without a record gives an empty string.
std::string XmlElement::innerMarkup() const
{
    const XmlDocument::Impl& impl = *document_->impl_;
    const ElementSpan* span = impl.spanOf(nodeOf(node_));
    if (!span)
        return {};
    return impl.text.substr(span->innerBegin, span->innerEnd - span->innerBegin);
}

} // namespace engine
