// The manifest, resources.txt: one statement a line, "#" starts a comment.
//
//   language N                       the language of what follows (0 neutral)
//   string ID "text"                 a string table entry
//   dialog NAME [at X Y] size CX CY [style S] [exstyle S] [caption "text"]
//          [font "face" POINTS [WEIGHT [ITALIC [CHARSET]]]] [class C] [menu M] [help N]
//     control ID CLASS "title"|#N at X Y size CX CY [style S] [exstyle S] [help N] [hidden]
//   end
//   menu NAME
//     item "text" ID [grayed] [disabled] [checked]
//     separator
//     popup "text" [grayed] [disabled]   ... end
//   end
//   bitmap NAME file.png             stored as a DIB
//   icon NAME file.png...            a group icon, one image per file
//   cursor NAME file.png HOTX HOTY   a group cursor
//   png NAME file.png                the bytes as they are
//   textfile NAME file [utf16le]     the bytes, or the UTF-8 text as UTF-16LE
//
// Names are numbers or words; ids and styles are numbers or constant names
// of the layer's headers joined by "|"; controls get WS_CHILD | WS_VISIBLE
// ("hidden" takes WS_VISIBLE away).
// Text in double quotes takes \" \\ \n \r \t. Files are relative to the
// manifest's folder or, when it has no such file, to the art folder
// (pictures drawn by the build, see rescomp.h): regular files of at most 16 MiB (the manifest too),
// images at most 4096 pixels wide and high. Dialogs, bitmaps, icons,
// cursors, menus, PNG and text files are stored under the current language
// like strings.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "rescomp.h"

namespace rescomp {

namespace {

// Numeric type ids used through Key::Number; PNG and TEXTFILE resources use named types instead.
constexpr uint16_t kCursor = 1, kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kGroupCursor = 12,
                   kGroupIcon = 14;

// A Text token holds the unescaped content between the quotes. A Number token holds what follows
// "#", not yet parsed.
struct Token {
    enum Kind { Word, Text, Number } kind = Word;  // Number: a "#N" title
    std::string text;
};

// Reads the manifest into memory once and hands out the tokens of one non-empty line at a time.
// at_ is the cursor into tokens_, and each parse method advances it. Callers therefore consume a
// line left to right and finish with Done or an option loop that runs to AtEnd. Every failure
// carries path:line of the current line.
class Reader {
public:
    Reader(const std::string& path, const std::string& artFolder) : path_(path)
    {
        // Ends the art folder with "/" so that File can join paths by concatenation.
        if (!artFolder.empty())
            artFolder_ = artFolder.back() == '/' ? artFolder : artFolder + "/";
        // A read failure is rethrown so that it names the manifest.
        try {
            const Bytes bytes = ReadFileBytes(path);
            in_.str(std::string(bytes.begin(), bytes.end()));
        } catch (const Failure& failure) {
            throw Failure(path + ": cannot read the manifest: " + failure.what());
        }
        // folder_ keeps its trailing slash, or is empty for a bare file name, so relative names
        // resolve against the manifest's folder or the current directory.
        size_t slash = path.rfind('/');
        folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    // The next line's tokens; false at the end of the file.
    bool Next()
    {
        std::string line;
        // Blank and comment-only lines are skipped but still counted, so reported line numbers
        // stay right.
        while (std::getline(in_, line)) {
            ++line_;
            tokens_ = Split(line);
            at_ = 0;
            if (!tokens_.empty())
                return true;
        }
        return false;
    }

    // Never returns. Messages read "path:line: message" for the line Next last returned.
    [[noreturn]] void Fail(const std::string& message) const { throw Failure(Where() + ": " + message); }
    std::string Where() const { return path_ + ":" + std::to_string(line_); }
    // A file the manifest names: its own folder's, else the art folder's when
    // that has it.
    std::string File(const std::string& name) const
    {
        // Absolute names are used as given and never looked for in the art folder.
        if (name.size() && name[0] == '/')
            return name;
        std::error_code error;
        // Uses symlink_status, so a dangling link in the manifest's folder still counts as that
        // folder's file.
        if (artFolder_.empty() ||
            std::filesystem::symlink_status(folder_ + name, error).type() != std::filesystem::file_type::not_found)
            return folder_ + name;
        // When neither folder has the file, the manifest-folder path is returned, so the later
        // read reports the failure under that name.
        return std::filesystem::exists(artFolder_ + name, error) ? artFolder_ + name : folder_ + name;
    }

    bool AtEnd() const { return at_ >= tokens_.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &tokens_[at_]; }
    bool PeekWord(const char* word) const { return Peek() && Peek()->kind == Token::Word && Peek()->text == word; }
    // Fails with "missing ..." at the end of the line; Word and Text then check the token's kind.
    Token Take(const char* what)
    {
        if (AtEnd())
            Fail(std::string("missing ") + what);
        return tokens_[at_++];
    }
    std::string Word(const char* what)
    {
        Token t = Take(what);
        if (t.kind != Token::Word)
            Fail(std::string("expected ") + what);
        return t.text;
    }
    std::u16string Text(const char* what)
    {
        Token t = Take(what);
        if (t.kind != Token::Text)
            Fail(std::string("expected ") + what + " in double quotes");
        return Utf16Here(t.text);
    }
    void Expect(const char* keyword)
    {
        if (!PeekWord(keyword))
            Fail(std::string("expected \"") + keyword + "\"");
        ++at_;
    }
    // Rejects leftover tokens, so extra words at the end of a statement are errors rather than
    // ignored.
    void Done()
    {
        if (!AtEnd())
            Fail("unexpected \"" + tokens_[at_].text + "\"");
    }

    // A number or constant names joined by "|".
    uint32_t Value(const char* what)
    {
        // Splits on "|" with no spaces allowed, since a space would end the word. Example:
        // "WS_CHILD|0x4" ORs the constant with 4.
        std::string expression = Word(what);
        uint32_t value = 0;
        size_t start = 0;
        for (;;) {
            size_t bar = expression.find('|', start);
            std::string part = expression.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            value |= Term(part, what);
            if (bar == std::string::npos)
                return value;
            start = bar + 1;
        }
    }
    // Accepts decimal or hex with an optional minus, within the signed 16-bit range, so "0x8000"
    // fails as bad instead of wrapping.
    int16_t Coordinate(const char* what)
    {
        std::string word = Word(what);
        std::optional<long long> n = ParseNumber(word);
        if (!n || *n < -32768 || *n > 32767)
            Fail(std::string("bad ") + what + " \"" + word + "\"");
        return static_cast<int16_t>(*n);
    }
    // A resource name: a number from 1 to 65535, or a word.
    Key Name()
    {
        // Any word ParseNumber accepts is treated as a number and must lie from 1 to 65535. So "0"
        // or "-5" fails instead of becoming a text name.
        std::string word = Word("name");
        if (ParseNumber(word))
            return Number(word);
        std::u16string text = Utf16Here(word);
        if (text.size() > 0xFFFF)
            Fail("a name holds at most 65535 characters");
        return Key::Text(text);
    }
    // A resource number, written in full.
    Key Number(const std::string& word) const
    {
        std::optional<long long> n = ParseNumber(word);
        if (!n || *n < 1 || *n > 0xFFFF)
            Fail("a resource number runs from 1 to 65535");
        return Key::Number(static_cast<uint16_t>(*n));
    }
    // Goes through Value, so constants such as IDOK are allowed; the result must fit 16 bits, so
    // "-1" (0xFFFFFFFF after Term) fails.
    uint16_t Id(const char* what)
    {
        uint32_t value = Value(what);
        if (value > 0xFFFF)
            Fail(std::string("bad ") + what);
        return static_cast<uint16_t>(value);
    }

    // Rethrows Utf16's failure with the current line's position. Fail never returns, so no return
    // is needed after the catch.
    std::u16string Utf16Here(const std::string& text) const
    {
        try {
            return Utf16(text);
        } catch (const Failure& failure) {
            Fail(failure.what());
        }
    }

private:
    // Accepts an optional "-" and then either decimal digits or "0x"/"0X" with hex digits. At most
    // ten digits are allowed, so stoll cannot overflow. Anything else returns nullopt, leaving the
    // word free to be a constant or a name. Examples: "0x1F" is 31 and "-12" is -12, while "0x"
    // alone and "12ab" are not numbers.
    static std::optional<long long> ParseNumber(const std::string& word)
    {
        if (word.empty())
            return std::nullopt;
        size_t i = word[0] == '-' ? 1 : 0;
        bool hex = word.size() > i + 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X');
        const std::string digits = word.substr(i + (hex ? 2 : 0));
        if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), [&](char c) {
                return hex ? std::isxdigit(c) : std::isdigit(c);
            }))
            return std::nullopt;
        long long value = std::stoll(digits, nullptr, hex ? 16 : 10);
        return word[0] == '-' ? -value : value;
    }

    // Numbers from -2^31 to 2^32-1 are accepted and wrap to 32 bits, so "-1" becomes 0xFFFFFFFF.
    uint32_t Term(const std::string& part, const char* what) const
    {
        if (std::optional<long long> n = ParseNumber(part)) {
            if (*n < -0x80000000ll || *n > 0xFFFFFFFFll)
                Fail(std::string(what) + " out of range");
            return static_cast<uint32_t>(*n);
        }
        uint32_t value = 0;
        if (!LookupConstant(part, &value))
            Fail("unknown constant \"" + part + "\"");
        return value;
    }

    // "#" starts a comment only at a token's start and only when no digit follows it, so "#5"
    // stays a Number token. A word ends at whitespace or a quote, so a"b" splits into a word and a
    // text.
    std::vector<Token> Split(const std::string& line) const
    {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
                break;
            } else if (c == '"') {
                Token t{Token::Text, {}};
                for (++i;; ++i) {
                    if (i >= line.size())
                        Fail("text without its closing quote");
                    if (line[i] == '"')
                        break;
                    if (line[i] == '\\') {
                        if (++i >= line.size())
                            Fail("text without its closing quote");
                        switch (line[i]) {
                        case 'n':
                            t.text += '\n';
                            break;
                        case 'r':
                            t.text += '\r';
                            break;
                        case 't':
                            t.text += '\t';
                            break;
                        case '"':
                        case '\\':
                            t.text += line[i];
                            break;
                        default:
                            Fail(std::string("unknown escape \\") + line[i]);
                        }
                        continue;
                    }
                    t.text += line[i];
                }
                ++i;
                tokens.push_back(std::move(t));
            } else {
                size_t end = line.find_first_of(" \t\r\"", i);
                std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? line.size() : end;
                // A word starting with "#" is always followed by a digit here, by the comment test
                // above. Its remainder is kept unparsed for Number to check.
                if (word[0] == '#')
                    tokens.push_back(Token{Token::Number, word.substr(1)});
                else
                    tokens.push_back(Token{Token::Word, word});
            }
        }
        return tokens;
    }

    std::string path_;
    std::string folder_;
    std::string artFolder_;
    std::istringstream in_;
    // The 1-based number of the line Next last returned; 0 before the first.
    int line_ = 0;
    std::vector<Token> tokens_;
    size_t at_ = 0;
};

// The number of a predefined control class.
uint16_t PredefinedClass(const std::string& name)
{
    // Matched case-insensitively, and the index gives the class number. Example: "edit" gives
    // 0x81; any other name gives 0, meaning not predefined.
    static const char* const kClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        if (name.size() == std::string(kClasses[i]).size() &&
            std::equal(name.begin(), name.end(), kClasses[i],
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return static_cast<uint16_t>(0x80 + i);
    }
    return 0;
}

// A quoted class is always a text name, even "Button". An unquoted predefined name becomes its
// number, and any other word its text.
Key ClassKey(Reader& reader)
{
    Token t = reader.Take("class");
    if (t.kind == Token::Text)
        return Key::Text(reader.Utf16Here(t.text));
    if (t.kind != Token::Word)
        reader.Fail("expected a class");
    if (uint16_t predefined = PredefinedClass(t.text))
        return Key::Number(predefined);
    return Key::Text(reader.Utf16Here(t.text));
}

// One pass over the manifest. Each statement appends finished resources to resources_, in order.
// Strings are the exception: they collect into 16-slot blocks per language and are added at the
// end. language_ applies to everything after a language statement, and inputs_ gathers every file
// read.
class Compiler {
public:
    Compiler(const std::string& path, const std::string& artFolder, std::vector<std::string>* inputs)
        : reader_(path, artFolder), inputs_(inputs)
    {
    }

    std::vector<Resource> Run()
    {
        while (reader_.Next()) {
            // Every top-level line starts with a statement word. Dialog and menu read their own
            // following lines up to "end", so this loop only ever sees top-level lines.
            std::string keyword = reader_.Word("statement");
            if (keyword == "language")
                Language();
            else if (keyword == "string")
                String();
            else if (keyword == "dialog")
                DialogStatement();
            else if (keyword == "menu")
                MenuStatement();
            else if (keyword == "bitmap")
                BitmapStatement();
            else if (keyword == "icon" || keyword == "cursor")
                IconStatement(keyword == "cursor");
            else if (keyword == "png")
                Raw(Key::Text(u"PNG"), false);
            else if (keyword == "textfile")
                Raw(Key::Text(u"TEXTFILE"), true);
            else
                reader_.Fail("unknown statement \"" + keyword + "\"");
        }
        // Block k holds ids 16k to 16k+15 and is stored under name k+1. Example: string 35 lands
        // in block 2, slot 3, resource name 3. The map yields blocks ordered by language, then
        // block.
        for (const auto& [key, strings] : strings_) {
            Resource r{Key::Number(kString), Key::Number(static_cast<uint16_t>(key.second + 1)), key.first,
                       StringBlock(strings.texts), strings.where};
            resources_.push_back(std::move(r));
        }
        return std::move(resources_);
    }

private:
    // Records the current line as where, so a duplicate report points at the statement that made
    // the resource.
    void Add(Key type, Key name, Bytes data)
    {
        resources_.push_back(Resource{std::move(type), std::move(name), language_, std::move(data), reader_.Where()});
    }

    // Each resolved path is appended to inputs, which main writes to the depfile.
    std::string Input(const std::string& name)
    {
        std::string path = reader_.File(name);
        inputs_->push_back(path);
        return path;
    }

    // Rethrows read and decode failures with the manifest position.
    Image Png(const std::string& name)
    {
        try {
            return ReadPng(Input(name));
        } catch (const Failure& failure) {
            reader_.Fail(failure.what());
        }
    }

    Bytes FileBytes(const std::string& name)
    {
        try {
            return ReadFileBytes(Input(name));
        } catch (const Failure& failure) {
            reader_.Fail(failure.what());
        }
    }

    // Constants are accepted too, and 0 is the neutral language.
    void Language()
    {
        uint32_t value = reader_.Value("language");
        if (value > 0xFFFF)
            reader_.Fail("a language id runs from 0 to 65535");
        language_ = static_cast<uint16_t>(value);
        reader_.Done();
    }

    void String()
    {
        uint16_t id = reader_.Id("string id");
        std::u16string text = reader_.Text("text");
        reader_.Done();
        // Checked after Done, so leftover tokens are reported first.
        if (text.size() > 0xFFFF)
            reader_.Fail("a string holds at most 65535 characters");  // its count is 16 bits
        // The first string of a block sizes it to 16 slots and takes that line as the block's
        // position. Duplicates are checked per language, so the same id may appear once in each
        // language.
        Strings& block = strings_[{language_, id / 16}];
        if (block.texts.empty()) {
            block.texts.resize(16);
            block.defined.resize(16);
            block.where = reader_.Where();
        }
        if (block.defined[id % 16])
            reader_.Fail("string " + std::to_string(id) + " is already defined in language " +
                         std::to_string(language_));
        block.defined[id % 16] = true;
        block.texts[id % 16] = text;
    }

    void DialogStatement()
    {
        Dialog dialog;
        Key name = reader_.Name();
        bool sized = false;
        // Options may come in any order and may repeat, with a later value replacing an earlier
        // one. The font's weight, italic and charset are read only while the next token starts
        // with a digit, so a following option word is not taken as a number.
        while (!reader_.AtEnd()) {
            std::string option = reader_.Word("dialog option");
            if (option == "at") {
                dialog.x = reader_.Coordinate("x");
                dialog.y = reader_.Coordinate("y");
            } else if (option == "size") {
                dialog.cx = reader_.Coordinate("width");
                dialog.cy = reader_.Coordinate("height");
                sized = true;
            } else if (option == "style") {
                dialog.style = reader_.Value("style");
            } else if (option == "exstyle") {
                dialog.exStyle = reader_.Value("extended style");
            } else if (option == "caption") {
                dialog.caption = reader_.Text("caption");
            } else if (option == "font") {
                dialog.font = true;
                dialog.face = reader_.Text("font face");
                dialog.points = reader_.Id("point size");
                if (FollowsNumber())
                    dialog.weight = reader_.Id("weight");
                if (FollowsNumber())
                    dialog.italic = static_cast<uint8_t>(reader_.Id("italic flag") != 0);
                if (FollowsNumber())
                    dialog.charset = static_cast<uint8_t>(reader_.Id("character set"));
            } else if (option == "class") {
                dialog.cls = ClassKey(reader_);
            } else if (option == "menu") {
                dialog.menu = reader_.Name();
            } else if (option == "help") {
                dialog.help = reader_.Value("help id");
            } else {
                reader_.Fail("unknown dialog option \"" + option + "\"");
            }
        }
        // Position defaults from Dialog's initializers; only the size is required.
        if (!sized)
            reader_.Fail("a dialog needs its size");
        // A font always brings DS_SETFONT. DS_SETFONT without a font fails, since the template
        // would then lack the font fields.
        if (dialog.font)
            dialog.style |= 0x40;  // DS_SETFONT
        else if (dialog.style & 0x40)
            reader_.Fail("DS_SETFONT without a font");
        // Each following line must be a control or "end"; reaching the end of the file fails.
        for (;;) {
            if (!reader_.Next())
                reader_.Fail("dialog without \"end\"");
            std::string keyword = reader_.Word("control or end");
            if (keyword == "end") {
                reader_.Done();
                break;
            }
            if (keyword != "control")
                reader_.Fail("expected \"control\" or \"end\"");
            // Control parses the rest of this line.
            dialog.items.push_back(Control());
        }
        if (dialog.items.size() > 0xFFFF)
            reader_.Fail("too many controls");
        Add(Key::Number(kDialog), name, DialogTemplate(dialog));
    }

    // The line gives id, class and title, then options. Styles are ORed onto WS_CHILD|WS_VISIBLE,
    // so "style" cannot remove them. "hidden" clears WS_VISIBLE where it appears, and a later
    // style naming WS_VISIBLE sets it again.
    DialogItem Control()
    {
        DialogItem item;
        // Uses Value rather than Id, so the id may use all 32 bits of the template's field.
        item.id = reader_.Value("control id");
        item.cls = ClassKey(reader_);
        Token title = reader_.Take("title");
        if (title.kind == Token::Text) {
            item.title = Key::Text(reader_.Utf16Here(title.text));
        } else if (title.kind == Token::Number) {
            item.title = reader_.Number(title.text);
        } else {
            reader_.Fail("expected the control's title in double quotes or #number");
        }
        item.style = 0x50000000;  // WS_CHILD | WS_VISIBLE
        bool placed = false, sized = false;
        while (!reader_.AtEnd()) {
            std::string option = reader_.Word("control option");
            if (option == "at") {
                item.x = reader_.Coordinate("x");
                item.y = reader_.Coordinate("y");
                placed = true;
            } else if (option == "size") {
                item.cx = reader_.Coordinate("width");
                item.cy = reader_.Coordinate("height");
                sized = true;
            } else if (option == "style") {
                item.style |= reader_.Value("style");
            } else if (option == "exstyle") {
                item.exStyle = reader_.Value("extended style");
            } else if (option == "help") {
                item.help = reader_.Value("help id");
            } else if (option == "hidden") {
                item.style &= ~0x10000000u;  // WS_VISIBLE
            } else {
                reader_.Fail("unknown control option \"" + option + "\"");
            }
        }
        if (!placed || !sized)
            reader_.Fail("a control needs \"at\" and \"size\"");
        return item;
    }

    // Only checks that the next word starts with a digit, so "0x190" counts and a constant name
    // does not.
    bool FollowsNumber() const
    {
        const Token* t = reader_.Peek();
        return t && t->kind == Token::Word && !t->text.empty() && std::isdigit(static_cast<unsigned char>(t->text[0]));
    }

    // Consumes the rest of the line, mapping each flag word to its menu flag bit.
    uint16_t ItemFlags()
    {
        uint16_t flags = 0;
        while (!reader_.AtEnd()) {
            std::string flag = reader_.Word("item flag");
            if (flag == "grayed")
                flags |= 0x0001;
            else if (flag == "disabled")
                flags |= 0x0002;
            else if (flag == "checked")
                flags |= 0x0008;
            else
                reader_.Fail("unknown menu item flag \"" + flag + "\"");
        }
        return flags;
    }

    // The items up to the "end" of their level.
    std::vector<MenuItem> MenuItems()
    {
        std::vector<MenuItem> items;
        for (;;) {
            if (!reader_.Next())
                reader_.Fail("menu without \"end\"");
            std::string keyword = reader_.Word("menu item");
            MenuItem item;
            if (keyword == "end") {
                reader_.Done();
                return items;
            } else if (keyword == "item") {
                item.text = reader_.Text("item text");
                item.id = reader_.Id("item id");
                item.flags = ItemFlags();
            } else if (keyword == "separator") {
                reader_.Done();
                // A separator keeps empty text and id 0.
                item.flags = 0x0800;  // MF_SEPARATOR
            } else if (keyword == "popup") {
                item.popup = true;
                item.text = reader_.Text("pop-up text");
                item.flags = ItemFlags();
                item.items = MenuItems();
                if (item.items.empty())
                    reader_.Fail("an empty pop-up");
            } else {
                reader_.Fail("expected \"item\", \"separator\", \"popup\" or \"end\"");
            }
            items.push_back(std::move(item));
        }
    }

    void MenuStatement()
    {
        Key name = reader_.Name();
        reader_.Done();
        // Taken from the menu line itself, since after MenuItems the reader stands at the closing
        // "end".
        std::string where = reader_.Where();
        std::vector<MenuItem> items = MenuItems();
        if (items.empty())
            reader_.Fail("an empty menu");
        resources_.push_back(Resource{Key::Number(kMenu), name, language_, MenuTemplate(items), where});
    }

    void BitmapStatement()
    {
        Key name = reader_.Name();
        Image image = Png(reader_.Word("file"));
        reader_.Done();
        Add(Key::Number(kBitmap), name, BitmapDib(image));
    }

    // Each image becomes its own icon or cursor resource, numbered by a per-kind counter shared by
    // the whole manifest, and the group refers to it by that number. Example: two icon statements
    // with two and one files use icon numbers 1, 2 and 3.
    void IconStatement(bool cursor)
    {
        Key name = reader_.Name();
        std::vector<GroupEntry> entries;
        auto addImage = [&](const Image& image, uint16_t hotX, uint16_t hotY) {
            if (image.width > 256 || image.height > 256)
                reader_.Fail("an icon or cursor image is at most 256 pixels wide and high");
            Bytes data = IconDib(image);
            // Cursor data is prefixed with the hot spot as two little-endian words, and the byte
            // size stored in the group includes these four bytes.
            if (cursor)
                data.insert(data.begin(), {static_cast<uint8_t>(hotX), static_cast<uint8_t>(hotX >> 8),
                                           static_cast<uint8_t>(hotY), static_cast<uint8_t>(hotY >> 8)});
            uint16_t id = ++(cursor ? nextCursor_ : nextIcon_);
            entries.push_back(GroupEntry{image.width, image.height, static_cast<uint32_t>(data.size()), id});
            Add(Key::Number(cursor ? kCursor : kIcon), Key::Number(id), std::move(data));
        };
        // A cursor takes exactly one file and its hot spot; an icon takes one or more files.
        if (cursor) {
            Image image = Png(reader_.Word("file"));
            uint16_t hotX = reader_.Id("hot spot x");
            uint16_t hotY = reader_.Id("hot spot y");
            reader_.Done();
            addImage(image, hotX, hotY);
        } else {
            while (!reader_.AtEnd())
                addImage(Png(reader_.Word("file")), 0, 0);
            if (entries.empty())
                reader_.Fail("an icon needs at least one image file");
        }
        Add(Key::Number(cursor ? kGroupCursor : kGroupIcon), name, GroupDirectory(entries, cursor));
    }

    // For png, the bytes are kept as they are after a check of the signature's first two bytes.
    // For textfile with utf16le, the file is decoded as UTF-8 and stored as UTF-16LE units,
    // without a terminator or byte-order mark.
    void Raw(Key type, bool text)
    {
        Key name = reader_.Name();
        std::string file = reader_.Word("file");
        bool utf16 = false;
        // "utf16le" counts only right after the file name; any other word there fails in Done.
        if (text && reader_.PeekWord("utf16le")) {
            reader_.Take("encoding");
            utf16 = true;
        }
        reader_.Done();
        Bytes bytes = FileBytes(file);
        if (utf16) {
            // Invalid UTF-8 in the file fails with the position of the textfile line.
            std::u16string units = reader_.Utf16Here(std::string(bytes.begin(), bytes.end()));
            bytes.clear();
            for (char16_t c : units) {
                bytes.push_back(static_cast<uint8_t>(c));
                bytes.push_back(static_cast<uint8_t>(c >> 8));
            }
        } else if (!text && (bytes.size() < 8 || bytes[0] != 0x89 || bytes[1] != 'P')) {
            reader_.Fail(file + " is no PNG image");
        }
        Add(std::move(type), std::move(name), std::move(bytes));
    }

    // defined tells an explicitly defined empty string from an unused slot, so the duplicate check
    // also catches a repeated "".
    struct Strings {
        std::vector<std::u16string> texts;
        std::vector<bool> defined;
        std::string where;
    };

    Reader reader_;
    std::vector<std::string>* inputs_;
    std::vector<Resource> resources_;
    std::map<std::pair<uint16_t, uint16_t>, Strings> strings_;  // by language and block
    uint16_t language_ = 0;
    uint16_t nextIcon_ = 0;
    uint16_t nextCursor_ = 0;
};

}  // namespace

// Every file resolved against the manifest's folder or artFolder is appended to inputs.
std::vector<Resource> ReadManifest(const std::string& path, std::vector<std::string>* inputs,
                                   const std::string& artFolder)
{
    return Compiler(path, artFolder, inputs).Run();
}

}  // namespace rescomp
