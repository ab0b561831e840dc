// Keeps the core a valid library until its first real source lands.
namespace quillmar {}
