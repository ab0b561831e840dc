// Placeholder so that the core library has a source until the application's own files land.
namespace quillmar::core_placeholder {}
