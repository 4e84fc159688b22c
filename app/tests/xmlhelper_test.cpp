// TesselApp's XML document helper: the engine's implementation under
// TesselApp's names and rules (no exception leaves it, a path is never
// parsed as markup, binding keys without a '.').
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/discovery/XmlDocHelper.h"
#include "support/CStringPrinter.h"
#include "testing/temp_folder.h"
#include "win/com.h"

namespace {

// Whether COM is initialised on this thread: creating a document tells.
bool ComReady()
{
    IXMLDOMDocumentPtr probe;
    return SUCCEEDED(probe.CreateInstance(CLSID_DOMDocument30));
}

// Serialises a node with its subtree through Getxml; the node is dereferenced, so callers must
// pass a non-null one.
CString Markup(IXMLDOMNodePtr node)
{
    return static_cast<const wchar_t*>(node->Getxml());
}

}  // namespace

TEST(AppXmlDocHelper, LoadingAndSaving)
{
    TempFolder folder;
    // A path whose text is markup is still only a path.
    XmlDocHelper notAFile(L"<root/>", true);
    // The second argument true makes the first a file path, and no file is named "<root/>", so
    // nothing loads.
    EXPECT_FALSE(notAFile.IsLoaded());

    XmlDocHelper text(L"<root><a>1</a></root>", false);
    ASSERT_TRUE(text.IsLoaded());
    // An empty path means writing back to the loaded file, and a document built from text has
    // none.
    EXPECT_FALSE(text.Save(L"")) << "a text has nowhere to be written back";
    const std::wstring copy = folder.Path(L"copy.xml");
    EXPECT_TRUE(text.Save(copy.c_str()));
    XmlDocHelper file(copy.c_str(), true);
    ASSERT_TRUE(file.IsLoaded());
    // Text setters return 0 on success; Save(L"") then writes back to copy.xml, which the reload
    // into again confirms from disk.
    EXPECT_TRUE(file.SetNodeTextByPath(L"/root/a", L"2") == 0 && file.Save(L""));
    XmlDocHelper again(copy.c_str(), true);
    CString value;
    EXPECT_EQ(again.GetNodeTextByPath(L"/root/a", value), 0u);
    EXPECT_EQ(value, L"2");
    // The target folder does not exist, so the write fails and Save reports false to the caller.
    EXPECT_FALSE(text.Save(folder.Path(L"missing/folder/x.xml").c_str())) << "a failed save is false, not thrown";
}

// A DOM call that fails ends the operation with 1168 (or false); the caller goes on.
TEST(AppXmlDocHelper, FailedDomCallsGiveNotFound)
{
    XmlDocHelper helper(L"<root><a x=\"1\">t</a></root>", false);
    ASSERT_TRUE(helper.IsLoaded());
    // The trailing "[" makes the XPath malformed, so every selection on it fails inside the DOM.
    const wchar_t* const invalid = L"/root/[";
    CString text = L"kept";
    EXPECT_EQ(helper.GetNodeTextByPath(invalid, text), 1168u);
    // On failure the out-parameter is left as it was, not cleared.
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(helper.HasNodes(invalid));
    AttributeMap attributes;
    EXPECT_EQ(helper.GetAttributesByPath(invalid, attributes), 1168u);
    IXMLDOMNodePtr child;
    EXPECT_EQ(helper.AppendElementByPath(invalid, L"b", L"", child), 1168u);
    // A valid parent path does not help: the malformed child name "a[" fails the same way.
    EXPECT_EQ(helper.FindChildNodeByPath(L"/root", L"a[", L"", L"", child), 1168u);
    EXPECT_EQ(helper.RemoveNodeByPath(invalid), 1168u);
    // SetProperty reports an HRESULT, not 1168, so the check is only that it is not S_OK.
    EXPECT_NE(helper.SetProperty(L"NoSuchProperty", L"x"), S_OK);
}

TEST(AppXmlDocHelper, NodesAndAttributes)
{
    XmlDocHelper helper(L"<root><item id=\"1\" kind=\"a\"/><bare/>text<list><x n=\"1\">1</x><x>2</x></list></root>",
                        false);
    ASSERT_TRUE(helper.IsLoaded());
    IXMLDOMDocumentPtr document = helper.GetDocument();

    CString value = L"kept";
    // bare carries no attributes, so the lookup gives 1168 and value keeps "kept".
    EXPECT_EQ(helper.GetAttributeByPath(L"/root/bare", L"id", value), 1168u) << "no attributes: not an empty value";
    EXPECT_EQ(value, L"kept");
    EXPECT_EQ(helper.GetAttributeByPath(L"/root/item", L"ID", value), 1168u) << "names compare exactly";

    EXPECT_EQ(helper.SetAttributesByPath(L"/root/item", {{L"kind", L"b"}, {L"new", L"n"}}, false), 0u);
    EXPECT_EQ(Markup(document->selectSingleNode(L"/root/item")), L"<item id=\"1\" kind=\"a\" new=\"n\"/>");
    // The update calls only change attributes that already exist, and bare has no id.
    EXPECT_EQ(helper.UpdateAttributesByPath(L"/root/bare", {{L"id", L"9"}}), 1168u) << "never creates";
    EXPECT_EQ(helper.UpdateAttributeByPath(L"/root/item", L"kind", L"c"), 0u);
    AttributeMap attributes;
    EXPECT_EQ(helper.GetAttributesByPath(L"/root/item", attributes), 0u);
    EXPECT_EQ(attributes, (AttributeMap{{L"id", L"1"}, {L"kind", L"c"}, {L"new", L"n"}}));

    IXMLDOMNodePtr root = document->GetdocumentElement();
    IXMLDOMNodePtr found;
    // Empty name and attribute filters match the first child element of root, which is item.
    EXPECT_EQ(helper.FindChildNode(root, L"", L"", L"", found), 0u);
    EXPECT_EQ(Markup(found), L"<item id=\"1\" kind=\"c\" new=\"n\"/>");
    IXMLDOMNodePtr list = document->selectSingleNode(L"/root/list");
    EXPECT_EQ(helper.FindChildNode(list, L"x", L"n", L"", found), 0u) << "the name alone selects";
    EXPECT_EQ(Markup(found), L"<x n=\"1\">1</x>");
    // A missing child is not an error while the parent exists: the result is 0 with found null;
    // only a null parent gives 1168.
    EXPECT_EQ(helper.FindChildNode(list, L"y", L"", L"", found), 0u) << "0 whenever the parent exists";
    EXPECT_FALSE(found);
    EXPECT_EQ(helper.FindChildNode(nullptr, L"x", L"", L"", found), 1168u);

    IXMLDOMNodePtr added;
    // The appended element goes after the existing children, giving the third x in the inner
    // markup below.
    EXPECT_EQ(helper.AppendElementByPath(L"/root/list", L"x", L"3", added), 0u);
    CString inner;
    EXPECT_EQ(helper.GetInnerXml(list, inner), 0u);
    EXPECT_EQ(inner, L"<x n=\"1\">1</x><x>2</x><x>3</x>");
    IXMLDOMNodePtr item = document->selectSingleNode(L"/root/item");
    // The children are replaced and item's own attributes are kept.
    EXPECT_EQ(helper.ReplaceContent(item, L"<sub>s</sub>"), 0u);
    EXPECT_EQ(Markup(item), L"<item id=\"1\" kind=\"c\" new=\"n\"><sub>s</sub></item>");
    // After the swap the old item is no longer in the document, so replacing it again fails with
    // 1168.
    EXPECT_EQ(helper.ReplaceNode(item, L"<item z=\"1\"/>"), 0u);
    EXPECT_EQ(Markup(document->selectSingleNode(L"/root/item")), L"<item z=\"1\"/>");
    EXPECT_EQ(helper.ReplaceNode(item, L"<other/>"), 1168u);
    EXPECT_EQ(helper.RemoveNodeByPath(L"/root/bare"), 0u);
    EXPECT_FALSE(helper.HasNodes(L"/root/bare"));
}

TEST(AppXmlDocHelper, CommentsAndApartments)
{
    // A closed comment is removed; an unclosed "<!--" stays as plain text.
    CString text = L"a<!-- one -->b<!-- open c";
    XmlDocHelper::StripXmlComments(text);
    EXPECT_EQ(text, L"ab<!-- open c");

    // The thread sets up its own apartment, builds and destroys a helper inside it, then checks
    // that COM still works afterwards.
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            XmlDocHelper helper(L"<r/>", false);
            EXPECT_TRUE(helper.IsLoaded());
        }
        EXPECT_TRUE(ComReady()) << "the thread's own apartment stays";
        CoUninitialize();
    }).join();
}

TEST(AppXmlDocHelper, Bindings)
{
    XmlNodeBinding binding;
    CString element, id;
    // The key is split at its first dot only, so later dots stay in the id.
    binding.SplitKey(L"port.p1.x", &element, &id);
    EXPECT_EQ(element, L"port");
    EXPECT_EQ(id, L"p1.x") << "split at the first '.', the dot dropped";
    binding.SplitKey(L"tray", &element, &id);
    EXPECT_EQ(element, L"tray");
    EXPECT_EQ(id, L"") << "a key without a '.' is an element name";
    IXMLDOMNodePtr node;
    // Lookups on an empty binding fail, and GetAttributeSet also clears the map it is given.
    EXPECT_FALSE(binding.GetNode(L"none", node));
    AttributeMap attributes{{L"a", L"b"}};
    EXPECT_FALSE(binding.GetAttributeSet(L"none", &attributes));
    EXPECT_TRUE(attributes.empty());

    XmlDocHelper helper(L"<settings/>", false);
    binding.SetPath(L"/settings");
    binding.SetNode(L"port.p1", nullptr);
    binding.SetNode(L"tray", nullptr);
    binding.SetAttributeSet(L"port.p1", {{L"on", L"yes"}});
    // port.p1 becomes <port id="p1"> with its attribute set and a value child holding 9100; tray
    // has no dot and an empty text, so it gets id="" and no child.
    EXPECT_EQ(helper.CreateBoundChildren(binding, L"value", {{L"port.p1", L"9100"}, {L"tray", L""}}), 0u);
    EXPECT_EQ(Markup(helper.GetDocument()->GetdocumentElement()),
              L"<settings><port id=\"p1\" on=\"yes\"><value>9100</value></port><tray id=\"\"/></settings>");

    XmlNodeBinding reader;
    reader.SetPath(L"/settings");
    reader.SetNode(L"port.p1", nullptr);
    AttributeMap texts;
    // Texts come back keyed by binding key, and the reader's attribute set and node are filled in
    // as well.
    EXPECT_EQ(helper.ReadBoundChildren(reader, L"value", texts), 0u);
    EXPECT_EQ(texts, (AttributeMap{{L"port.p1", L"9100"}}));
    EXPECT_TRUE(reader.GetAttributeSet(L"port.p1", &attributes));
    EXPECT_EQ(attributes, (AttributeMap{{L"id", L"p1"}, {L"on", L"yes"}}));
    EXPECT_TRUE(reader.GetNode(L"port.p1", node));
    EXPECT_TRUE(node);
}
