// Keeps the core library buildable until it has sources of its own.
namespace quillmar::core_placeholder {}
