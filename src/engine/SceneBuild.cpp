// Turning scene data into live objects: create everything, set fields, resolve references,
// then wake the objects in creation order.
#include "engine/Registry.h"
#include "engine/SceneDef.h"
#include "engine/Widgets.h"
#include "engine/WorldImpl.h"

#include <deque>
#include <unordered_map>

namespace td {

using detail::Lifecycle;

namespace {

// Builds live objects in two passes over a definition: Build creates the tree and stores plain
// values at once, while SetFields puts references aside in refs_ for Finish to resolve when the
// whole tree exists. Each template copy opens a Scope, so a name is looked up in that copy before
// the copies around it and the world. BuildScene and BuildCopy each drive one Builder and end with
// Finish; if an exception leaves earlier, the destructor discards what was created. The definition
// has to outlive the Builder, since pending references point into it.
class Builder {
public:
    struct Scope {
        GameObject* root;
        std::string alt;  // the copy's root under its template name
        // Null for an outermost copy, after which Lookup goes on to the world.
        const Scope* outer;
    };

    // The building flag stays on until Finish or Discard clears it. Finish does so before waking,
    // so Awake code runs with it off.
    Builder(World& w, const SceneDef* names) : w_(w), names_(names) { Lifecycle::impl(w).building = true; }
    ~Builder() {
        if (!finished_) Discard();
    }

    GameObject* Build(const ObjectDef& d, GameObject* parent, const Scope* scope);
    // A copy of the template; its names resolve within it first, then in outer.
    const Scope& Copy(const TemplateDef& t, GameObject* parent, const Scope* outer) {
        // A deque keeps its elements in place when it grows at the end, so s and the outer
        // pointers hold while nested copies append their scopes. root stays null during Build, but
        // no name is looked up before Finish.
        Scope& s = scopes_.emplace_back(Scope{nullptr, {}, outer});
        s.root = Build(t.root, parent, &s);
        // Read before the caller renames the root: a copy of template Coin named Gold can then be
        // found from inside under both names.
        s.alt = s.root->name();
        return s;
    }

    // References, then Awake in creation order. Throws SceneError before any Awake.
    void Finish() {
        for (GameObject* o : created_) Lifecycle::InitActivity(*o);
        for (auto& p : refs_) Resolve(p);
        // From here on the destructor leaves the objects alone, so an exception out of an Awake
        // doesn't discard the build.
        finished_ = true;
        auto& im = Lifecycle::impl(w_);
        im.building = false;
        Lifecycle::Changed(w_);
        // Tested just before each object's turn, because an earlier Awake may have destroyed or
        // deactivated it.
        for (GameObject* o : created_)
            if (!o->destroyed() && o->activeInHierarchy()) Lifecycle::Wake(*o);
    }

private:
    // A reference field still to be set. The pointers lead into the definition and scopes_; where
    // serves the error messages.
    struct Pending {
        Component* comp;
        const FieldSet* set;
        const Scope* scope;
        const ObjectDef* where;
    };

    World& w_;
    const SceneDef* names_;
    std::deque<Scope> scopes_;
    std::vector<Pending> refs_;
    // In creation order, which is also the wake order. A failed build hands this list to
    // Lifecycle::Discard.
    std::vector<GameObject*> created_;
    bool finished_ = false;
    bool indexed_ = false;
    std::unordered_map<std::string_view, std::vector<GameObject*>> index_;

    [[noreturn]] void Fail(const Pending& p, const std::string& what) {
        throw SceneError(p.where->file + ": object " + p.where->label + ": field " + p.set->label + ": " + what);
    }

    void Discard() {
        Lifecycle::impl(w_).building = false;
        Lifecycle::Discard(w_, created_);
    }

    // Returns the first match in world order. From 16 pending references on, an index by the last
    // path segment replaces the full scan; its lists keep world order, so both ways pick the same
    // object.
    GameObject* FindWorld(const PathRef& ref) {
        auto& order = Lifecycle::order(w_);
        if (refs_.size() < 16) {
            for (GameObject* o : order)
                if (EndsObjectPath(o, ref)) return o;
            return nullptr;
        }
        if (!indexed_) {
            // Filled once, during Finish. Build has done its renames by then, so the keys match
            // the final names.
            for (GameObject* o : order) index_[o->name()].push_back(o);
            indexed_ = true;
        }
        auto it = index_.find(ref.segments.back());
        if (it == index_.end()) return nullptr;
        for (GameObject* o : it->second)
            if (EndsObjectPath(o, ref)) return o;
        return nullptr;
    }

    // Searches depth first, parents before children, and passes over a destroyed object with
    // everything below it. The root answers to its current name and to its template name.
    static GameObject* FindBelow(GameObject* root, const Scope& s, const PathRef& ref) {
        auto named = [&](const GameObject* n, std::string_view seg) { return n->name() == seg || (n == root && s.alt == seg); };
        auto parent = [](const GameObject* n) { return n->parent(); };
        GameObject* hit = nullptr;
        auto visit = [&](auto& self, GameObject* o) -> void {
            if (hit || o->destroyed()) return;
            if (EndsPath<const GameObject*>(o, ref, root, parent, named)) {
                hit = o;
                return;
            }
            for (GameObject* c : o->children()) self(self, c);
        };
        visit(visit, root);
        return hit;
    }

    // Innermost copy first, then the world (persistent objects are the oldest there).
    GameObject* Lookup(const std::string& name, const Scope* scope) {
        PathRef ref(name);
        // A leading slash ties the path to the world, so the copies are skipped.
        if (!ref.anchored)
            for (const Scope* s = scope; s; s = s->outer)
                if (GameObject* hit = FindBelow(s->root, *s, ref)) return hit;
        return FindWorld(ref);
    }

    Prefab TemplateNamed(const std::string& name) {
        // Tries the definition being built, then the active one, then the kept ones from the last
        // entry back. Prefab is given a bare pointer, so the definition has to keep the template
        // alive.
        auto& im = Lifecycle::impl(w_);
        if (names_)
            if (auto t = names_->FindTemplate(name)) return Prefab{t.get()};
        if (im.activeDef)
            if (auto t = im.activeDef->FindTemplate(name)) return Prefab{t.get()};
        for (auto it = im.keptDefs.rbegin(); it != im.keptDefs.rend(); ++it)
            if (auto t = (*it)->FindTemplate(name)) return Prefab{t.get()};
        return {};
    }

    GameObject* Target(const Pending& p, const Json& v) {
        // null in the data is a valid empty reference, while a name that finds nothing aborts the
        // build.
        if (v.is_null()) return nullptr;
        const std::string& name = v.get_ref<const std::string&>();
        GameObject* o = Lookup(name, p.scope);
        if (!o) Fail(p, "no object named " + Quote(name));
        return o;
    }

    void Resolve(const Pending& p) {
        const FieldInfo& f = *p.set->field;
        const Json& v = p.set->value;
        // The casts below rely on f.kind matching the member's real type.
        void* addr = f.address(*p.comp);
        switch (f.kind) {
        case FieldKind::Object: *static_cast<GameObject**>(addr) = Target(p, v); break;
        case FieldKind::ObjectList: {
            auto& list = *static_cast<std::vector<GameObject*>*>(addr);
            list.clear();
            for (auto& e : v) list.push_back(Target(p, e));
            break;
        }
        case FieldKind::Template:
        case FieldKind::TemplateList: {
            auto one = [&](const Json& e) -> Prefab {
                if (e.is_null()) return {};
                Prefab t = TemplateNamed(e.get<std::string>());
                if (!t) Fail(p, "no template named " + Quote(e.get<std::string>()));
                return t;
            };
            if (f.kind == FieldKind::Template) {
                *static_cast<Prefab*>(addr) = one(v);
            } else {
                auto& list = *static_cast<std::vector<Prefab>*>(addr);
                list.clear();
                for (auto& e : v) list.push_back(one(e));
            }
            break;
        }
        case FieldKind::ComponentRef:
        case FieldKind::ComponentRefList: {
            std::vector<GameObject*> targets;
            if (f.kind == FieldKind::ComponentRef) targets.push_back(Target(p, v));
            else
                for (auto& e : v) targets.push_back(Target(p, e));
            if (f.setRefs(*p.comp, targets)) break;
            const TypeInfo* wanted = TypeRegistry::Get().Find(f.refType);
            std::string what = wanted ? wanted->name : "the referenced component";
            // setRefs only tells that some target failed, so each is tried alone to name it in the
            // message. This overwrites the field, but the build ends in Fail either way.
            for (GameObject* t : targets) {
                GameObject* one[] = {t};
                if (t && !f.setRefs(*p.comp, one)) Fail(p, "object " + Quote(t->name()) + " carries no " + what);
            }
            Fail(p, "an object carries no " + what);
        }
        case FieldKind::Event: {
            auto& list = *static_cast<std::vector<Binding>*>(addr);
            list.clear();
            for (auto& b : v) {
                Binding out;
                out.target = Target(p, b["target"]);
                const std::string& call = b["call"].get_ref<const std::string&>();
                // Splits at the first dot: "Shop.Buy" gives type Shop and method Buy.
                auto dot = call.find('.');
                out.type = call.substr(0, dot);
                out.method = call.substr(dot + 1);
                if (b.contains("args"))
                    for (auto& a : b["args"]) out.args.push_back(a.is_boolean() ? (a.get<bool>() ? 1.0 : 0.0) : a.get<double>());
                list.push_back(std::move(out));
            }
            break;
        }
        default: break;
        }
    }

    void SetFields(Component* c, const FieldSet& f, const Scope* scope, const ObjectDef& where) {
        // A reference waits because its target may not exist yet. The queue keeps its order, so an
        // override queued after the template's own value still wins.
        if (IsReference(f.field->kind)) refs_.push_back({c, &f, scope, &where});
        else ApplyValue(*c, f);
    }

    static Component* FirstOfType(GameObject& o, const TypeInfo* type) {
        for (auto& c : o.components())
            if (c->type() == type) return c.get();
        return nullptr;
    }

    static void SetRect(GameObject& o, Rect r) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) rt = o.AddComponent<RectTransform>();
        rt->rect = r;
    }
};

GameObject* Builder::Build(const ObjectDef& d, GameObject* parent, const Scope* scope) {
    if (d.templ) {
        const Scope& s = Copy(*d.templ, parent, scope);
        GameObject* root = s.root;
        // What the copy says wins over the template (an outer copy over an inner one).
        if (d.hasName) root->SetName(d.name);
        if (d.hasTag) root->tag = d.tag;
        if (d.hasActive) Lifecycle::SetActiveFlag(*root, d.active);
        if (d.position) root->localPosition = *d.position;
        if (d.rotation) root->localEulerAngles = *d.rotation;
        if (d.scale) root->localScale = *d.scale;
        if (d.rect) SetRect(*root, *d.rect);
        for (auto& o : d.overrides) {
            // The path is relative to the copy's root, and an empty one means the root itself. If
            // the target has several components of the type, the first gets the value.
            GameObject* target = o.path.empty() ? root : root->FindDescendant(o.path);
            Component* c = target ? FirstOfType(*target, o.type) : nullptr;
            if (!c) throw SceneError(d.file + ": object " + d.label + ": field " + o.set.label + ": no " + o.type->name + " there");
            // Passes the copy's own scope s, so a name in an override is looked up inside this
            // copy first.
            SetFields(c, o.set, &s, d);
        }
        return root;
    }
    GameObject* o = Lifecycle::NewObject(w_, d.name, parent);
    // Recorded before the steps below can throw, so Discard also reaches a half-built object.
    created_.push_back(o);
    o->tag = d.tag;
    Lifecycle::SetActiveFlag(*o, d.active);
    if (d.position) o->localPosition = *d.position;
    if (d.rotation) o->localEulerAngles = *d.rotation;
    if (d.scale) o->localScale = *d.scale;
    bool listsRect = false;
    // If the list has a RectTransform, calling SetRect first would add another one, so the rect
    // waits until the list is attached and then overrides that component's fields. Otherwise the
    // RectTransform goes in ahead of the listed components.
    for (auto& c : d.components) listsRect |= c.type->cpp == typeid(RectTransform);
    if (d.rect && !listsRect) SetRect(*o, *d.rect);
    for (auto& cd : d.components) {
        Component* c = Lifecycle::Attach(*o, cd.type->make(), cd.type);
        for (auto& f : cd.fields) SetFields(c, f, scope, d);
    }
    if (d.rect && listsRect) SetRect(*o, *d.rect);
    for (auto& child : d.children) Build(child, o, scope);
    return o;
}

}  // namespace

void Lifecycle::BuildScene(World& w, const SceneDef& def) {
    Builder b(w, &def);
    for (auto& d : def.objects) b.Build(d, nullptr, nullptr);
    b.Finish();
}

GameObject* Lifecycle::BuildCopy(World& w, const TemplateDef& t, GameObject* parent, const Vec3* position) {
    // Without a definition of its own, the copy resolves template names through the active and
    // kept ones.
    Builder b(w, nullptr);
    GameObject* root = b.Copy(t, parent, nullptr).root;
    // Done before Finish, so Awake already sees this position; a null position keeps the
    // template's.
    if (position) root->SetPosition(*position);
    b.Finish();
    return root;
}

}  // namespace td
