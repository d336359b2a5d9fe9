// Reading and validating scene files. Everything a scene can get wrong is caught here, before
// a single object exists, except a component reference to an object that lacks the component
// (checked when the scene is built, where the component types are known).
#include "engine/SceneDef.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace td {

namespace {

// Turns a scene's JSON text into a SceneDef, or throws SceneError saying where the fault is.
// LoadSceneFile reads the text and ParseScene hands it to a Parser, which works in two passes:
// ParseFile checks syntax and value kinds while collecting objects and templates from the file and
// its includes, then Link ties copies to templates and checks names against trees that model the
// objects a build would create. Later the builder asks IsReference which fields to defer and calls
// ApplyValue for the rest. ApplyValue converts without checking, so it depends on the parser
// having run first.
std::string Shown(const Json& v) {
    std::string s = v.dump();
    // Shortens long values for messages: a dump of 50 characters becomes its first 37 plus three
    // dots, 40 in all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Empty parts are left out of the message. With all of them it reads like "shop.json: object
// Shop/Buy: field tag: expected a text, got 5".
[[noreturn]] void Fail(const std::string& file, const std::string& object, const std::string& field,
                       const std::string& what) {
    std::string m = file + ": ";
    if (!object.empty()) m += "object " + object + ": ";
    if (!field.empty()) m += "field " + field + ": ";
    throw SceneError(m + what);
}

bool IsNumber(const Json& v) { return v.is_number(); }

// Both bounds are inclusive: with 2 and 3, [1, 2] and [1, 2, 3] pass and [1] fails.
bool NumberArray(const Json& v, size_t lo, size_t hi) {
    if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
    for (auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

// Kinds that aren't lists map to themselves, and IsList depends on that. A new list kind left out
// here would be treated as a single value.
FieldKind ElementKind(FieldKind k) {
    switch (k) {
    case FieldKind::DoubleList: return FieldKind::Double;
    case FieldKind::FloatList: return FieldKind::Float;
    case FieldKind::IntList: return FieldKind::Int;
    case FieldKind::BoolList: return FieldKind::Bool;
    case FieldKind::StringList: return FieldKind::String;
    case FieldKind::ObjectList: return FieldKind::Object;
    case FieldKind::TemplateList: return FieldKind::Template;
    case FieldKind::ComponentRefList: return FieldKind::ComponentRef;
    default: return k;
    }
}

bool IsList(FieldKind k) { return ElementKind(k) != k; }

// What is wrong with v as a value of kind k (empty when nothing is).
std::string CheckScalar(FieldKind k, const Json& v) {
    // Faults are returned as text, not thrown, so that CheckKind can put the entry number of a
    // list in front.
    switch (k) {
    case FieldKind::Double:
        return IsNumber(v) ? "" : "expected a number, got " + Shown(v);
    case FieldKind::Float:
        if (!IsNumber(v)) return "expected a number, got " + Shown(v);
        // The limit is about 3.4e38, so 1e39 is refused here and never reaches the cast to float
        // in ApplyValue.
        return std::fabs(v.get<double>()) <= std::numeric_limits<float>::max() ? "" : "out of range for a float: " + Shown(v);
    case FieldKind::Int: {
        if (!IsNumber(v)) return "expected a whole number, got " + Shown(v);
        double d = v.get<double>();
        // Tested as a double, so 3.0 passes and 3.5 fails. The range test keeps the later cast to
        // int defined: 3000000000 is above 2147483647 and is refused.
        if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
            return "expected a whole number, got " + Shown(v);
        return "";
    }
    case FieldKind::Bool: return v.is_boolean() ? "" : "expected true or false, got " + Shown(v);
    case FieldKind::String: return v.is_string() ? "" : "expected a text, got " + Shown(v);
    case FieldKind::Vec2: return NumberArray(v, 2, 2) ? "" : "expected [x, y], got " + Shown(v);
    // Two numbers are enough for a Vec3 and three for a Color; ToVec3 then takes z as 0 and
    // ApplyValue takes alpha as 1.
    case FieldKind::Vec3: return NumberArray(v, 2, 3) ? "" : "expected [x, y, z], got " + Shown(v);
    case FieldKind::Color: return NumberArray(v, 3, 4) ? "" : "expected [r, g, b, a], got " + Shown(v);
    case FieldKind::Rect: return NumberArray(v, 4, 4) ? "" : "expected [x, y, w, h], got " + Shown(v);
    case FieldKind::Object:
    case FieldKind::ComponentRef:
        // null passes and means no target; an empty text is refused.
        return v.is_null() || (v.is_string() && !v.get<std::string>().empty()) ? "" : "expected an object name or null, got " + Shown(v);
    case FieldKind::Template:
        return v.is_null() || (v.is_string() && !v.get<std::string>().empty()) ? "" : "expected a template name or null, got " + Shown(v);
    default: return "unsupported field kind";
    }
}

// Reads by index, so the value must have passed NumberArray(v, 2, 3) before. [4, 5] gives (4, 5,
// 0).
Vec3 ToVec3(const Json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
}

Rect ToRect(const Json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()}; }

// ---- Parsing (syntax, keys, kinds) --------------------------------------------------------

class Parser {
public:
    explicit Parser(std::string dir) : dir_(std::move(dir)) {}

    // Meant for one call per Parser, since the seen files and template names stay behind.
    // templates_ keeps its pointers even after Link, so the handler can still reach each template
    // to unlink it.
    std::shared_ptr<SceneDef> Run(const std::string& text, const std::string& file) {
        ParseFile(text, file);
        auto def = std::make_shared<SceneDef>();
        def->objects = std::move(objects_);
        try {
            Link(*def);
        } catch (...) {
            // A template caught inside itself would otherwise keep itself alive.
            for (auto& t : templates_) Unlink(t->root);
            throw;
        }
        return def;
    }

private:
    std::string dir_;
    // The files being parsed right now, outermost first; Include finds loops with it.
    std::vector<std::string> stack_;
    // The files begun so far in this run, finished or not, so a shared include is read once.
    std::set<std::string> seen_;
    // Owns the templates. byName_ points at the same objects, whose addresses hold when this
    // vector grows because each is allocated on its own.
    std::vector<std::shared_ptr<TemplateDef>> templates_;
    std::map<std::string, TemplateDef*> byName_;
    std::vector<ObjectDef> objects_;

    void ParseFile(const std::string& text, const std::string& file) {
        Json j;
        try {
            j = Json::parse(text);
        } catch (const Json::parse_error& e) {
            size_t line = 1, col = 1;
            for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
                if (text[i] == '\n') { ++line; col = 1; }
                else ++col;
            }
            std::string detail = e.what();
            // Drops the library's own prefix up to the colon after its column, since the position
            // is already given. If that pattern is absent, the whole text stays.
            if (auto p = detail.find("column "); p != std::string::npos)
                if (auto q = detail.find(": ", p); q != std::string::npos) detail = detail.substr(q + 2);
            throw SceneError(file + ": line " + Num(line) + ", column " +
                             Num(col) + ": malformed JSON: " + detail);
        }
        if (!j.is_object()) Fail(file, "", "", "a scene file holds one JSON object");
        // Entered before the includes are followed, so a file that includes itself is caught as a
        // loop.
        stack_.push_back(file);
        seen_.insert(file);
        // A misspelt section name is thus an error and not silently ignored.
        for (auto& [key, v] : j.items())
            if (key != "include" && key != "templates" && key != "objects")
                Fail(file, "", key, "unknown key (expected include, templates, objects)");
        // Includes are parsed first, so their objects come before this file's in objects_ and are
        // created earlier.
        if (j.contains("include")) {
            const Json& inc = j["include"];
            if (!inc.is_array()) Fail(file, "", "include", "expected a list of file names");
            for (auto& f : inc) {
                if (!f.is_string()) Fail(file, "", "include", "expected a file name, got " + Shown(f));
                Include(f.get<std::string>(), file);
            }
        }
        // This order holds whatever order the JSON uses. A copy may still name a template declared
        // further down, because names are tied to templates only in Link.
        for (const char* section : {"templates", "objects"}) {
            if (!j.contains(section)) continue;
            const Json& list = j[section];
            if (!list.is_array()) Fail(file, "", section, "expected a list of objects");
            bool templ = std::string_view(section) == "templates";
            for (size_t i = 0; i < list.size(); ++i) {
                ObjectDef d = ParseObject(list[i], file, "", i);
                if (!templ) {
                    objects_.push_back(std::move(d));
                    continue;
                }
                // ParseObject accepts a copy that has only a template name, so a template whose
                // root is a copy still needs this test for a name of its own.
                if (!d.hasName) Fail(file, d.label, "name", "a template needs a name");
                // byName_ spans all files of the run, so a duplicate across two includes is
                // refused as well.
                if (byName_.count(d.name)) Fail(file, d.name, "name", "a second template named " + Quote(d.name));
                auto t = std::make_shared<TemplateDef>();
                t->name = d.name;
                t->root = std::move(d);
                byName_[t->name] = t.get();
                templates_.push_back(std::move(t));
            }
        }
        stack_.pop_back();
    }

    // The name is relative to the scenes folder, not to the including file. Two dots are refused
    // anywhere in it, even in a name such as a..b.json.
    void Include(const std::string& name, const std::string& from) {
        // Included files live below the scenes folder.
        if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos)
            Fail(from, "", "include", "not a file of the scenes folder: " + Quote(name));
        // Has to come before the seen_ test: a file on the stack is in seen_ too, so in the other
        // order a loop would be skipped without an error.
        for (auto& s : stack_)
            if (s == name) Fail(from, "", "include", "including " + Quote(name) + " again makes a loop");
        // When two included files both include a third, the third is parsed once. Parsing it again
        // would fail on its own templates as duplicates and double its objects.
        if (seen_.count(name)) return;
        std::optional<std::string> text = ReadText(dir_ + "/" + name);
        if (!text) Fail(from, "", "include", "cannot read " + Quote(name));
        ParseFile(*text, name);
    }

    ObjectDef ParseObject(const Json& j, const std::string& file, const std::string& parentLabel, size_t index) {
        ObjectDef d;
        d.file = file;
        // Used in messages until a name is known: the third child of Shop is "Shop/#2".
        std::string here = parentLabel.empty() ? "#" + Num(index) : parentLabel + "/#" + Num(index);
        if (!j.is_object()) Fail(file, here, "", "expected an object, got " + Shown(j));
        if (j.contains("name")) {
            const Json& n = j["name"];
            if (!n.is_string() || n.get<std::string>().empty()) Fail(file, here, "name", "expected a text, got " + Shown(n));
            d.name = n.get<std::string>();
            d.hasName = true;
        }
        if (j.contains("template")) {
            const Json& t = j["template"];
            if (!t.is_string() || t.get<std::string>().empty()) Fail(file, here, "template", "expected a template name, got " + Shown(t));
            d.templateName = t.get<std::string>();
        }
        // A copy without a name is labelled by its template, but d.name stays empty and hasName
        // false, so the build keeps the name from the template.
        std::string ownName = d.hasName ? d.name : d.templateName;
        if (ownName.empty()) Fail(file, here, "name", "missing");
        d.label = parentLabel.empty() ? ownName : parentLabel + "/" + ownName;

        // name and template are read ahead of this loop because the label and the isCopy tests
        // need them whatever the order of the keys.
        for (auto& [key, v] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (!v.is_string()) Fail(file, d.label, key, "expected a text, got " + Shown(v));
                d.tag = v.get<std::string>();
                d.hasTag = true;
            } else if (key == "active") {
                if (!v.is_boolean()) Fail(file, d.label, key, "expected true or false, got " + Shown(v));
                d.active = v.get<bool>();
                // hasActive, like hasName, hasTag and the optional values, tells a given value
                // from a default. A copy overrides its template only with what was given.
                d.hasActive = true;
            } else if (key == "position" || key == "rotation" || key == "scale") {
                if (!NumberArray(v, 2, 3)) Fail(file, d.label, key, "expected [x, y, z], got " + Shown(v));
                (key == "position" ? d.position : key == "rotation" ? d.rotation : d.scale) = ToVec3(v);
            } else if (key == "rect") {
                if (!NumberArray(v, 4, 4)) Fail(file, d.label, key, "expected [x, y, w, h], got " + Shown(v));
                d.rect = ToRect(v);
            } else if (key == "components" && !d.isCopy()) {
                if (!v.is_array()) Fail(file, d.label, key, "expected a list of components");
                for (size_t i = 0; i < v.size(); ++i) d.components.push_back(ParseComponent(v[i], d, i));
            } else if (key == "children" && !d.isCopy()) {
                if (!v.is_array()) Fail(file, d.label, key, "expected a list of objects");
                for (size_t i = 0; i < v.size(); ++i) d.children.push_back(ParseObject(v[i], file, d.label, i));
            } else if (key == "fields" && d.isCopy()) {
                if (!v.is_object()) Fail(file, d.label, key, "expected an object of \"Type.field\": value");
                for (auto& [fk, fv] : v.items()) d.overrides.push_back(ParseOverride(fk, fv, d));
            } else if (d.isCopy() && (key == "components" || key == "children")) {
                // The branches above turn copies away, so this one exists to explain why. fields
                // on a plain object falls through to the unknown key error below.
                Fail(file, d.label, key, "a template copy takes its " + key + " from the template");
            } else {
                Fail(file, d.label, key, "unknown key");
            }
        }
        return d;
    }

    ComponentDef ParseComponent(const Json& j, const ObjectDef& d, size_t index) {
        std::string where = "components[" + Num(index) + "]";
        if (!j.is_object()) Fail(d.file, d.label, where, "expected a component object, got " + Shown(j));
        if (!j.contains("type") || !j["type"].is_string()) Fail(d.file, d.label, where + ".type", "missing");
        // The type is looked up before the loop, because the remaining keys are read as names of
        // that type's fields.
        std::string typeName = j["type"].get<std::string>();
        ComponentDef c;
        c.type = TypeRegistry::Get().Find(typeName);
        if (!c.type) Fail(d.file, d.label, where + ".type", "unknown component type " + Quote(typeName));
        for (auto& [key, v] : j.items()) {
            if (key == "type") continue;
            c.fields.push_back(ParseField(*c.type, key, v, d));
        }
        return c;
    }

    FieldSet ParseField(const TypeInfo& type, const std::string& name, const Json& v, const ObjectDef& d) {
        FieldSet s;
        s.label = type.name + "." + name;
        // Points into the registry's TypeInfo, so the definition relies on the registry staying
        // alive; it is never destroyed.
        s.field = type.Field(name);
        if (!s.field) Fail(d.file, d.label, s.label, "unknown field of " + type.name);
        std::string wrong = CheckKind(s.field->kind, v, s.label, d);
        if (!wrong.empty()) Fail(d.file, d.label, s.label, wrong);
        // Stored as a copy, because the parsed document goes away when ParseFile returns while the
        // definition lives on.
        s.value = v;
        return s;
    }

    // Bindings report faults by throwing from CheckBindings, while the other kinds return text for
    // ParseField to throw. An empty list passes; a bad third entry is reported as "entry 2".
    std::string CheckKind(FieldKind k, const Json& v, const std::string& label, const ObjectDef& d) {
        if (k == FieldKind::Event) {
            CheckBindings(v, label, d);
            return "";
        }
        if (!IsList(k)) return CheckScalar(k, v);
        if (!v.is_array()) return "expected a list, got " + Shown(v);
        for (size_t i = 0; i < v.size(); ++i) {
            std::string wrong = CheckScalar(ElementKind(k), v[i]);
            if (!wrong.empty()) return "entry " + Num(i) + ": " + wrong;
        }
        return "";
    }

    // Shape only; targets and methods are checked once every object is known.
    void CheckBindings(const Json& v, const std::string& label, const ObjectDef& d) {
        if (!v.is_array()) Fail(d.file, d.label, label, "expected a list of {\"target\", \"call\", \"args\"}");
        for (size_t i = 0; i < v.size(); ++i) {
            std::string at = label + "[" + Num(i) + "]";
            const Json& b = v[i];
            if (!b.is_object()) Fail(d.file, d.label, at, "expected {\"target\", \"call\", \"args\"}, got " + Shown(b));
            for (auto& [key, x] : b.items())
                if (key != "target" && key != "call" && key != "args") Fail(d.file, d.label, at + "." + key, "unknown key");
            if (!b.contains("target") || !b["target"].is_string() || b["target"].get<std::string>().empty())
                Fail(d.file, d.label, at + ".target", "expected an object name");
            // Only a dot is required at this stage. An unknown type or method on either side of it
            // is found by CheckBinding in the second pass.
            if (!b.contains("call") || !b["call"].is_string() || b["call"].get<std::string>().find('.') == std::string::npos)
                Fail(d.file, d.label, at + ".call", "expected \"Type.Method\"");
            if (b.contains("args")) {
                const Json& a = b["args"];
                if (!a.is_array()) Fail(d.file, d.label, at + ".args", "expected a list of numbers");
                // Booleans pass because the builder turns them into 1 and 0.
                for (auto& x : a)
                    if (!x.is_number() && !x.is_boolean()) Fail(d.file, d.label, at + ".args", "expected a number, got " + Shown(x));
            }
        }
    }

    // Splits at the last slash, then at the first dot after it: "Panel/Title/Text.size" gives path
    // "Panel/Title", type Text and field size. Without a slash the path stays empty, which means
    // the copy's root.
    ObjectDef::Override ParseOverride(const std::string& key, const Json& v, const ObjectDef& d) {
        ObjectDef::Override o;
        std::string_view k = key;
        if (auto slash = k.rfind('/'); slash != std::string_view::npos) {
            o.path = std::string(k.substr(0, slash));
            k = k.substr(slash + 1);
        }
        auto dot = k.find('.');
        // Both sides of the dot need text, so ".size" and "Text." are refused.
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == k.size())
            Fail(d.file, d.label, key, "expected \"Type.field\" or \"Path/Type.field\"");
        std::string typeName(k.substr(0, dot));
        o.type = TypeRegistry::Get().Find(typeName);
        if (!o.type) Fail(d.file, d.label, key, "unknown component type " + Quote(typeName));
        o.set = ParseField(*o.type, std::string(k.substr(dot + 1)), v, d);
        // Replaces the label ParseField made from type and field, so messages of the second pass
        // show the path too.
        o.set.label = key;
        return o;
    }

    // ---- Linking and reference checks ------------------------------------------------------

    void Link(SceneDef& def) {
        // The order matters: CheckOverrides and Tree::Add follow templ recursively, so copies must
        // be linked and cycles ruled out first, or the recursion might never end.
        for (auto& t : templates_) LinkObject(t->root);
        for (auto& o : def.objects) LinkObject(o);
        std::set<const TemplateDef*> done, visiting;
        for (auto& t : templates_) CheckCycle(*t, done, visiting);
        for (auto& t : templates_) CheckOverrides(t->root);
        for (auto& o : def.objects) CheckOverrides(o);

        // Filled with the objects of all files before the first reference is checked, so a
        // reference may name an object that is created later.
        Tree scene;
        for (auto& o : def.objects) scene.Add(o, -1);
        std::vector<const Tree*> scopes{&scene};
        for (auto& o : def.objects) CheckRefs(o, scopes);
        // Each template is checked once on its own, used or not. Names are tried in its body first
        // and then in the scene.
        for (auto& t : templates_) {
            Tree own;
            own.Add(t->root, -1);
            std::vector<const Tree*> inner{&own, &scene};
            CheckRefs(t->root, inner);
        }
        for (auto& t : templates_) def.templates.push_back(t);
    }

    static void Unlink(ObjectDef& d) {
        // Cuts the link without following it, so templates that contain each other can't keep this
        // walk going.
        d.templ.reset();
        for (auto& c : d.children) Unlink(c);
    }

    void LinkObject(ObjectDef& d) {
        if (d.isCopy()) {
            auto it = byName_.find(d.templateName);
            if (it == byName_.end()) Fail(d.file, d.label, "template", "no template named " + Quote(d.templateName));
            // byName_ holds bare pointers, so this loop finds the shared_ptr for the same
            // template. The copy then shares its ownership.
            for (auto& t : templates_)
                if (t.get() == it->second) d.templ = t;
        }
        for (auto& c : d.children) LinkObject(c);
    }

    // A depth-first search: visiting holds the templates on the current chain, done those already
    // cleared. If A holds a copy of B and B one of A, the search goes A, B, A and finds A in
    // visiting. A template used twice is no cycle, since done ends the second visit at once.
    void CheckCycle(const TemplateDef& t, std::set<const TemplateDef*>& done, std::set<const TemplateDef*>& visiting) {
        if (done.count(&t)) return;
        if (visiting.count(&t)) Fail(t.root.file, t.name, "template", "the template contains a copy of itself");
        visiting.insert(&t);
        // Objects within one template are covered by this work list; the function calls itself
        // only to step into another template.
        std::vector<const ObjectDef*> todo{&t.root};
        while (!todo.empty()) {
            const ObjectDef* d = todo.back();
            todo.pop_back();
            if (d->templ) CheckCycle(*d->templ, done, visiting);
            for (auto& c : d->children) todo.push_back(&c);
        }
        visiting.erase(&t);
        done.insert(&t);
    }

    // The effective view of a definition: a copy is its template's root, renamed.
    static const ObjectDef& Body(const ObjectDef& d) { return d.templ ? Body(d.templ->root) : d; }
    // The outermost given name wins. A copy without one asks its template's root, and so on down
    // to a plain object.
    static std::string EffectiveName(const ObjectDef& d) {
        if (d.hasName) return d.name;
        return d.templ ? EffectiveName(d.templ->root) : d.name;
    }
    static bool Carries(const ObjectDef& d, const TypeInfo* type) {
        // A rect counts as a RectTransform because the builder adds one when the object has none.
        if (d.rect && type->name == "RectTransform") return true;
        if (d.templ) return Carries(d.templ->root, type);
        for (auto& c : d.components)
            if (c.type == type) return true;
        return false;
    }
    // Takes the first child with the right name at each segment, and returns null when a step
    // finds none. The path has to start directly below root, unlike a reference, which may match
    // the end of a longer path. Body lets the walk enter nested copies.
    static const ObjectDef* Below(const ObjectDef& root, const std::string& path) {
        const ObjectDef* at = &root;
        PathRef ref(path);
        for (auto seg : ref.segments) {
            const ObjectDef* next = nullptr;
            for (auto& c : Body(*at).children)
                if (EffectiveName(c) == seg) { next = &c; break; }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

    // templ isn't followed: overrides written inside a template are checked when Link reaches that
    // template.
    void CheckOverrides(const ObjectDef& d) {
        if (d.templ) {
            for (auto& o : d.overrides) {
                const ObjectDef* target = o.path.empty() ? &d : Below(d, o.path);
                if (!target) Fail(d.file, d.label, o.set.label, "no object " + Quote(o.path) + " in template " + Quote(d.templateName));
                if (!Carries(*target, o.type))
                    Fail(d.file, d.label, o.set.label, "object " + Quote(o.path.empty() ? EffectiveName(d) : o.path) + " carries no " + o.type->name);
            }
        }
        for (auto& c : d.children) CheckOverrides(c);
    }

    // Object names as a build will create them, in creation order.
    struct Tree {
        struct Node {
            std::string name, alt;  // alt: a copy's name in its template
            int parent = -1;
            const ObjectDef* def = nullptr;
        };
        // Parents are added before their children, so an index is also a place in the creation
        // order. A parent of -1 marks the top level.
        std::vector<Node> nodes;
        // Each list is kept in ascending index order, which makes its first match the object
        // created first.
        std::unordered_map<std::string, std::vector<int>> byName;

        int Add(const ObjectDef& d, int parent) {
            int idx;
            if (d.templ) {
                // The template's body is added under its own names first. The copy has no node of
                // its own: it shares the root's, which is renamed below.
                idx = Add(d.templ->root, parent);
            } else {
                idx = static_cast<int>(nodes.size());
                nodes.push_back({d.name, {}, parent, &d});
                byName[d.name].push_back(idx);
                for (auto& c : d.children) Add(c, idx);
            }
            if (d.hasName && d.templ && nodes[idx].name != d.name) {
                auto& list = byName[nodes[idx].name];
                std::erase(list, idx);
                nodes[idx].alt = nodes[idx].name;
                nodes[idx].name = d.name;
                auto& now = byName[d.name];
                // The insert is sorted because the children are already listed. A copy at index 3
                // renamed to Icon, with a child Icon at index 4, turns [4] into [3, 4].
                now.insert(std::upper_bound(now.begin(), now.end(), idx), idx);
            }
            return idx;
        }

        // The first node the path names; a tree built from one template (or copy) keeps the
        // path below its root, whose template name also counts.
        int Resolve(const PathRef& ref, bool scoped) const {
            if (nodes.empty() || ref.segments.empty()) return -1;
            // Anchored paths skip the inner trees, just as Builder::Lookup skips the copies for
            // them.
            if (scoped && ref.anchored) return -1;
            const Node* root = &nodes[0];
            auto parent = [this](const Node* n) { return n->parent < 0 ? nullptr : &nodes[n->parent]; };
            auto named = [root, scoped](const Node* n, std::string_view s) {
                return n->name == s || (scoped && n == root && n->alt == s);
            };
            std::vector<int> candidates;
            if (auto it = byName.find(std::string(ref.segments.back())); it != byName.end()) candidates = it->second;
            // byName lists the root only under its current name, so its template name is added
            // here. It goes in front because the root is node 0, the first created.
            if (scoped && root->alt == ref.segments.back()) candidates.insert(candidates.begin(), 0);
            for (int n : candidates)
                if (EndsPath<const Node*>(&nodes[n], ref, scoped ? root : nullptr, parent, named)) return n;
            return -1;
        }
    };

    // The object a reference names, looking through the scopes innermost first.
    static const ObjectDef* Lookup(const std::vector<const Tree*>& scopes, const std::string& name) {
        PathRef ref(name);
        for (size_t i = 0; i < scopes.size(); ++i) {
            // The last tree is taken as the whole scene and those before it as a template or copy,
            // so callers must keep the scene at the end. A list with one tree is searched as the
            // scene.
            bool scoped = i + 1 < scopes.size();
            int n = scopes[i]->Resolve(ref, scoped);
            if (n >= 0) return scopes[i]->nodes[n].def;
        }
        return nullptr;
    }

    void CheckRefs(const ObjectDef& d, const std::vector<const Tree*>& scopes) {
        if (d.templ) {
            // The template's own body is checked once with the template; here only what the
            // copy adds, which resolves within the copy first.
            Tree copy;
            copy.Add(d, -1);
            std::vector<const Tree*> inner{&copy};
            // Gives the copy, then the enclosing template if there is one, then the scene: from
            // the inside out, like the builder's scopes.
            inner.insert(inner.end(), scopes.begin(), scopes.end());
            for (auto& o : d.overrides) CheckValueRefs(o.set, d, inner);
            return;
        }
        for (auto& c : d.components)
            for (auto& f : c.fields) CheckValueRefs(f, d, scopes);
        for (auto& c : d.children) CheckRefs(c, scopes);
    }

    void CheckValueRefs(const FieldSet& s, const ObjectDef& d, const std::vector<const Tree*>& scopes) {
        FieldKind k = s.field->kind;
        if (k == FieldKind::Event) {
            for (size_t i = 0; i < s.value.size(); ++i) CheckBinding(s.value[i], s.label + "[" + Num(i) + "]", d, scopes);
            return;
        }
        FieldKind e = ElementKind(k);
        // Other kinds hold no names and were settled while parsing.
        if (e != FieldKind::Object && e != FieldKind::ComponentRef && e != FieldKind::Template) return;
        auto check = [&](const Json& v) {
            if (v.is_null()) return;
            const std::string& name = v.get_ref<const std::string&>();
            if (e == FieldKind::Template) {
                // Templates aren't objects, so the scopes play no part. The name has to be
                // declared in this scene's own files.
                if (!byName_.count(name)) Fail(d.file, d.label, s.label, "no template named " + Quote(name));
            } else if (!Lookup(scopes, name)) {
                Fail(d.file, d.label, s.label, "no object named " + Quote(name));
            }
        };
        if (IsList(k))
            for (auto& v : s.value) check(v);
        else
            check(s.value);
    }

    void CheckBinding(const Json& b, const std::string& at, const ObjectDef& d, const std::vector<const Tree*>& scopes) {
        const std::string& target = b["target"].get_ref<const std::string&>();
        const ObjectDef* t = Lookup(scopes, target);
        if (!t) Fail(d.file, d.label, at + ".target", "no object named " + Quote(target));
        const std::string& call = b["call"].get_ref<const std::string&>();
        // The same split at the first dot as in the builder, so both read the call alike.
        auto dot = call.find('.');
        std::string typeName = call.substr(0, dot), method = call.substr(dot + 1);
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type) Fail(d.file, d.label, at + ".call", "unknown component type " + Quote(typeName));
        const MethodInfo* m = type->Method(method);
        if (!m) Fail(d.file, d.label, at + ".call", Quote(call) + " is not a registered method");
        // Types are compared exactly, so a component whose type merely derives from the named one
        // doesn't count.
        if (!Carries(*t, type)) Fail(d.file, d.label, at + ".target", "object " + Quote(target) + " carries no " + typeName);
        // Only too many arguments are refused; a binding may list fewer than the method's arity.
        if (b.contains("args") && b["args"].size() > static_cast<size_t>(m->arity))
            Fail(d.file, d.label, at + ".args",
                 Quote(call) + " takes " + (m->arity == 1 ? std::string("1 argument") : Num(m->arity) + " arguments"));
    }
};

// "sub/level.json" gives "level". The size test leaves a bare ".json" as it is, so cutting the
// ending can't produce an empty name.
std::string SceneNameOf(const std::string& file) {
    std::string n = file;
    if (auto s = n.rfind('/'); s != std::string::npos) n = n.substr(s + 1);
    if (n.size() > 5 && n.ends_with(".json")) n.resize(n.size() - 5);
    return n;
}

}  // namespace

// Returns nothing when the file can't be opened. An empty file gives an empty text, which the JSON
// parser then refuses. Binary mode keeps the bytes as stored.
std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

// The segments are views into text, so the caller's string must outlive the PathRef. "/Shop/Buy"
// is anchored and has the segments Shop and Buy.
PathRef::PathRef(std::string_view text) {
    if (!text.empty() && text.front() == '/') {
        anchored = true;
        text.remove_prefix(1);
    }
    size_t start = 0;
    // Runs once more when start equals the size, so an empty text gives one empty segment, and
    // "Shop/" gives Shop and an empty one. segments therefore has at least one entry, which
    // callers of back() rely on.
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

// Returns null if no template has the name. The parser refuses duplicates, so the first hit is the
// only one.
std::shared_ptr<const TemplateDef> SceneDef::FindTemplate(const std::string& n) const {
    for (auto& t : templates)
        if (t->name == n) return t;
    return nullptr;
}

// Splits the kinds between the two places that store values: true leads to Builder::Resolve, false
// to ApplyValue. A kind put on the wrong side would land in a default branch there and never be
// stored.
bool IsReference(FieldKind kind) {
    switch (kind) {
    case FieldKind::Object: case FieldKind::Template: case FieldKind::ComponentRef:
    case FieldKind::ObjectList: case FieldKind::TemplateList: case FieldKind::ComponentRefList:
    case FieldKind::Event:
        return true;
    default:
        return false;
    }
}

// Nothing is checked here: each cast relies on the field's kind matching the member's type, and
// each conversion on a value that passed CheckKind.
void ApplyValue(Component& c, const FieldSet& s) {
    void* p = s.field->address(c);
    const Json& v = s.value;
    auto list = [&](auto* out, auto conv) {
        // The data replaces what the constructor put in the list; it doesn't add to it.
        out->clear();
        for (auto& e : v) out->push_back(conv(e));
    };
    switch (s.field->kind) {
    case FieldKind::Double: *static_cast<double*>(p) = v.get<double>(); break;
    case FieldKind::Float: *static_cast<float*>(p) = static_cast<float>(v.get<double>()); break;
    // Goes through double because CheckScalar accepts whole numbers in any notation: 3e2 is stored
    // as 300.
    case FieldKind::Int: *static_cast<int*>(p) = static_cast<int>(v.get<double>()); break;
    case FieldKind::Bool: *static_cast<bool*>(p) = v.get<bool>(); break;
    case FieldKind::String: *static_cast<std::string*>(p) = v.get<std::string>(); break;
    case FieldKind::Vec2: *static_cast<Vec2*>(p) = {v[0].get<float>(), v[1].get<float>()}; break;
    case FieldKind::Vec3: *static_cast<Vec3*>(p) = ToVec3(v); break;
    case FieldKind::Color:
        *static_cast<Color*>(p) = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
        break;
    case FieldKind::Rect: *static_cast<Rect*>(p) = ToRect(v); break;
    case FieldKind::DoubleList: list(static_cast<std::vector<double>*>(p), [](const Json& e) { return e.get<double>(); }); break;
    case FieldKind::FloatList: list(static_cast<std::vector<float>*>(p), [](const Json& e) { return static_cast<float>(e.get<double>()); }); break;
    case FieldKind::IntList: list(static_cast<std::vector<int>*>(p), [](const Json& e) { return static_cast<int>(e.get<double>()); }); break;
    case FieldKind::BoolList: list(static_cast<std::vector<bool>*>(p), [](const Json& e) { return e.get<bool>(); }); break;
    case FieldKind::StringList: list(static_cast<std::vector<std::string>*>(p), [](const Json& e) { return e.get<std::string>(); }); break;
    default: break;  // references are set by the builder
    }
}

// file is not opened here; it serves messages, loop detection and the scene's name. scenesDir is
// used only to find includes.
std::shared_ptr<const SceneDef> ParseScene(const std::string& jsonText, const std::string& file,
                                           const std::string& scenesDir) {
    auto def = Parser(scenesDir).Run(jsonText, file);
    def->name = SceneNameOf(file);
    return def;
}

// Takes a name without its ending: "shop" reads shop.json. Unlike an include, it can't name a file
// in a subfolder.
std::shared_ptr<const SceneDef> LoadSceneFile(const std::string& scenesDir, const std::string& name) {
    // Scene names come from game data and the runner's script: plain names only.
    bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    std::string file = name + ".json";
    // A name that isn't plain is never tried as a path and ends in the same error as a missing
    // file.
    std::optional<std::string> text = plain ? ReadText(scenesDir + "/" + file) : std::nullopt;
    if (!text) throw SceneError("no scene named " + Quote(name) + " (" + scenesDir + "/" + file + ")");
    return ParseScene(*text, file, scenesDir);
}

}  // namespace td
