  // ---- tray: icons in the system tray ------------------------------------------

  // This program registers no tray group: every call is refused by the core
  // with "plugin tray not found". The class keeps the shape pages expect.
  class TrayIcon extends Resource {
    #id

    get id() {
      return this.#id
    }

    constructor(rid, id) {
      super(rid)
      this.#id = id
    }

    static async getById(id) {
      return invoke('plugin:tray|get_by_id', { id }).then((rid) =>
        rid === null || rid === undefined ? null : new TrayIcon(rid, id)
      )
    }

    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id })
    }

    static async new(options = {}) {
      const args = { ...options }
      delete args.action
      if (options.menu) {
        args.menu = [options.menu.rid, options.menu.kind]
      }
      if ('icon' in options) {
        args.icon = transformImage(options.icon)
      }
      const handler = typeof options.action === 'function' ? new Channel(options.action) : null
      try {
        const [rid, id] = await invoke('plugin:tray|new', { options: args, handler })
        return new TrayIcon(rid, id)
      } catch (reason) {
        if (handler) {
          handler.cleanupCallback()
        }
        throw reason
      }
    }

    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) })
    }

    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', {
        rid: this.rid,
        menu: menu ? [menu.rid, menu.kind] : null
      })
    }

    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip: tooltip ?? null })
    }

    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title: title ?? null })
    }

    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible })
    }

    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path: path ?? null })
    }

    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate })
    }

    async setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', {
        rid: this.rid,
        icon: transformImage(icon),
        asTemplate
      })
    }

    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }
  }

  namespaces.tray = Object.freeze({
    TrayIcon
  })
