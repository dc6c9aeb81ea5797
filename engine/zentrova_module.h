/* What the engine expects of an application module: one exported C entry that builds the
 * module's root widget. */
#ifndef ZENTROVA_MODULE_H
#define ZENTROVA_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    /* Absolute path of the asset folder. */
    const char* assets_path;
    /* The host's entry arguments, in UTF-8. */
    int argc;
    const char* const* argv;
} ZentrovaModuleContext;

/* Returns the root widget (a QWidget*, owned by the caller) or NULL on failure. Called on the
 * main thread after the UI toolkit started. */
typedef void* (*ZentrovaModuleEntry)(const ZentrovaModuleContext* context);

#define ZENTROVA_MODULE_ENTRY_NAME "zentrova_module_main"

#ifdef __cplusplus
}
#endif

#endif /* ZENTROVA_MODULE_H */
