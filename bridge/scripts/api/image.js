  // ---- image: RGBA images the core keeps --------------------------------------

  // An RGBA image (4 bytes a pixel, rows from the top) kept by the core.
  class Image extends Resource {
    constructor(rid) {
      super(rid)
    }

    // `rgba` may be an array of numbers, a Uint8Array or an ArrayBuffer. The
    // core keeps the bytes exactly as given.
    static async new(rgba, width, height) {
      return invoke('plugin:image|new', {
        rgba: transformImage(rgba),
        width,
        height
      }).then((rid) => new Image(rid))
    }

    // This program decodes no image files: both are always refused.
    static async fromBytes(bytes) {
      return invoke('plugin:image|from_bytes', {
        bytes: transformImage(bytes)
      }).then((rid) => new Image(rid))
    }

    static async fromPath(path) {
      return invoke('plugin:image|from_path', { path }).then((rid) => new Image(rid))
    }

    async rgba() {
      return invoke('plugin:image|rgba', { rid: this.rid }).then((bytes) => new Uint8Array(bytes))
    }

    async size() {
      return invoke('plugin:image|size', { rid: this.rid })
    }
  }

  // An image as commands take it: an Image by its resource id, bytes as an
  // array of numbers, an icon name as it is, an {rgba, width, height} object
  // with its bytes as an array; null and undefined as null.
  function transformImage(image) {
    if (image === null || image === undefined) {
      return null
    }
    if (typeof image === 'string' || typeof image === 'number') {
      return image
    }
    if (image instanceof Image) {
      return image.rid
    }
    if (Object.prototype.toString.call(image) === '[object ArrayBuffer]') {
      return Array.from(new Uint8Array(image))
    }
    if (ArrayBuffer.isView(image)) {
      return Array.from(new Uint8Array(image.buffer, image.byteOffset, image.byteLength))
    }
    if (Array.isArray(image)) {
      return image
    }
    if (typeof image === 'object' && 'rgba' in image) {
      return { rgba: transformImage(image.rgba), width: image.width, height: image.height }
    }
    return image
  }

  namespaces.image = Object.freeze({
    Image,
    transformImage
  })
