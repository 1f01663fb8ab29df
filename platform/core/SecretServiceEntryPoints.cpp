// libsecret is not linked into the program: it and the libraries it brings (libgcrypt,
// libgpg-error) would be mapped at every start-up, while only the keychain uses it, and only where
// a session bus is configured. The functions of libsecret that the keychain calls are defined here
// instead, under their own names; each one opens the library on its first call and passes the
// call on. The keychain asks the library first (usableFor): without it, the Secret Service is
// taken as absent, said once on the system log, and items are kept in the file keychain.
//
// The definitions are hidden: a library loaded later must never bind to these instead of
// libsecret's own. A function the keychain starts calling is added to the list below (the link
// fails until it is); the compiler checks each one against libsecret's own declaration.

#include <libsecret/secret.h>

#include "platform/core/OnDemandLibraries.h"
#include "platform/core/SecretServiceLibrary.h"

namespace core {

OnDemandLibraries& secretServiceLibrary() {
    // Never destroyed, like the library itself.
    static auto* library = new OnDemandLibraries({"libsecret-1.so.0"});
    return *library;
}

} // namespace core

#define ORV_SECRET_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_ENTRY(core::secretServiceLibrary(), failed, Result, name, parameters, arguments)

#pragma GCC visibility push(hidden)

ORV_SECRET_ENTRY(nullptr, SecretValue*, secret_value_new, (const gchar* secret, gssize length, const gchar* content_type),
                 (secret, length, content_type))
ORV_SECRET_ENTRY(nullptr, const gchar*, secret_value_get, (SecretValue* value, gsize* length), (value, length))
ORV_SECRET_ENTRY(, void, secret_value_unref, (gpointer value), (value))
ORV_SECRET_ENTRY(FALSE, gboolean, secret_password_storev_binary_sync,
                 (const SecretSchema* schema, GHashTable* attributes, const gchar* collection, const gchar* label,
                  SecretValue* value, GCancellable* cancellable, GError** error),
                 (schema, attributes, collection, label, value, cancellable, error))
ORV_SECRET_ENTRY(nullptr, SecretValue*, secret_password_lookupv_binary_sync,
                 (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable, GError** error),
                 (schema, attributes, cancellable, error))
ORV_SECRET_ENTRY(FALSE, gboolean, secret_password_clearv_sync,
                 (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable, GError** error),
                 (schema, attributes, cancellable, error))
ORV_SECRET_ENTRY(nullptr, GList*, secret_password_searchv_sync,
                 (const SecretSchema* schema, GHashTable* attributes, SecretSearchFlags flags, GCancellable* cancellable,
                  GError** error),
                 (schema, attributes, flags, cancellable, error))
ORV_SECRET_ENTRY(G_TYPE_INVALID, GType, secret_retrievable_get_type, (), ())
ORV_SECRET_ENTRY(nullptr, GHashTable*, secret_retrievable_get_attributes, (SecretRetrievable* self), (self))

#pragma GCC visibility pop
